// Device discovery: which attached converters count as the instrument, and the user's choice.
#include "device/FindDevice.h"

#include <gtest/gtest.h>

using namespace FTStatus;

namespace {

// Listing appends the fixed entries to whatever the vector already holds. Open always answers
// FT_DEVICE_NOT_FOUND.
class TListBackend : public TPortBackend {
public:
    explicit TListBackend(std::vector<TPortEntry> entries) : entries_(std::move(entries)) {}
    void List(std::vector<TPortEntry>& entries) override {
        ++Listings;
        entries.insert(entries.end(), entries_.begin(), entries_.end());
    }
    int Open(const QByteArray&, std::unique_ptr<TPortDevice>&) override { return FT_DEVICE_NOT_FOUND; }
    int Listings = 0;

private:
    std::vector<TPortEntry> entries_;
};

// Records every list of serials offered and returns the preset answer. std::nullopt plays the user
// cancelling.
class TScriptedChooser : public TDeviceChooser {
public:
    std::optional<QString> Answer;
    QList<QStringList> Asked;
    std::optional<QString> ChooseDevice(const QStringList& serials) override {
        Asked << serials;
        return Answer;
    }
};

// Count is FindDevice's expected return value, Serial its expected output serial, and Asked every
// list the chooser should have been shown.
struct FindCase {
    const char* Name;
    std::vector<TPortEntry> Entries;
    std::optional<QString> Answer;
    int Count;
    QString Serial;
    QList<QStringList> Asked;
};

class FindDeviceCases : public ::testing::TestWithParam<FindCase> {};

} // namespace

TEST_P(FindDeviceCases, CountSerialAndChoice) {
    const FindCase& c = GetParam();
    auto backend = std::make_shared<TListBackend>(c.Entries);
    TD2XXUnit unit({backend});
    TScriptedChooser chooser;
    chooser.Answer = c.Answer;
    // The "stale" start value shows that serial is overwritten even when nothing is found, since
    // those cases expect "".
    QString serial = "stale";
    EXPECT_EQ(FindDevice(unit, chooser, serial), c.Count);
    EXPECT_EQ(serial, c.Serial);
    EXPECT_EQ(chooser.Asked, c.Asked);
}

// An instrument is an OK entry whose serial starts with "ZI" and whose description equals
// "RO-ZARUZOR IRE" ignoring case. The chooser is asked only when there are two or more, with the
// prefix removed and the serials sorted, so "0003" chosen yields "ZI0003". A cancel returns 2 with
// an empty serial. The last lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindDeviceCases,
    ::testing::Values(
        FindCase{"NoConverter", {}, std::nullopt, 0, "", {}},
        FindCase{"InstrumentAndUnrelatedConverter",
                 {{FT_OK, "FT12345", "USB Serial Converter"}, {FT_OK, "ZI0042", "RO-ZARUZOR IRE"}},
                 std::nullopt,
                 1,
                 "ZI0042",
                 {}},
        FindCase{"TwoInstrumentsSortedAndChosen",
                 {{FT_OK, "ZI0007", "RO-ZARUZOR IRE"}, {FT_OK, "ZI0003", "RO-ZARUZOR IRE"}},
                 QString("0003"),
                 1,
                 "ZI0003",
                 {{"0003", "0007"}}},
        FindCase{"TwoInstrumentsSecondChosen",
                 {{FT_OK, "ZI0007", "RO-ZARUZOR IRE"}, {FT_OK, "ZI0003", "RO-ZARUZOR IRE"}},
                 QString("0007"),
                 1,
                 "ZI0007",
                 {{"0003", "0007"}}},
        FindCase{"TwoInstrumentsCancelled",
                 {{FT_OK, "ZI0007", "RO-ZARUZOR IRE"}, {FT_OK, "ZI0003", "RO-ZARUZOR IRE"}},
                 std::nullopt,
                 2,
                 "",
                 {{"0003", "0007"}}},
        FindCase{"LowerCaseDescriptionMatches", {{FT_OK, "ZI0001", "ro-zaruzor ire"}}, std::nullopt, 1, "ZI0001", {}},
        FindCase{"AppendedDescriptionDoesNot", {{FT_OK, "ZI0001", "RO-ZARUZOR IRE 2"}}, std::nullopt, 0, "", {}},
        FindCase{"OtherPrefixDoesNot", {{FT_OK, "ZA0001", "RO-ZARUZOR IRE"}}, std::nullopt, 0, "", {}},
        FindCase{"FailingIndexIsSkipped",
                 {{FT_DEVICE_NOT_OPENED, "", ""}, {FT_OK, "ZI0009", "RO-ZARUZOR IRE"}},
                 std::nullopt,
                 1,
                 "ZI0009",
                 {}}),
    [](const auto& info) { return std::string(info.param.Name); });
