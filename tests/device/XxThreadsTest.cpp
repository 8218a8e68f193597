// The transfer threads end to end against the simulated instrument, with the log lines, icons,
// states and return values the user gets to see.
#include "LinkTestSupport.h"

#include "common/DateTimeValue.h"
#include "device/XxThreads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>

#include <gtest/gtest.h>

#include <type_traits>

using enum TXxLineIcon;
using enum TXxState;
using enum TXxResult;

// A thread is always handed its port module: without one it could only fall back to the
// program's, which reaches real USB ports.
static_assert(!std::is_constructible_v<TRxThread, TXxInformation&, TXxObserver*>);
static_assert(!std::is_constructible_v<TTxThread, TXxInformation&, TXxObserver*>);

namespace {

// Expected log texts, compared verbatim with what the observer records; the connect line carries
// the serial number every test sets, and Clock ends with PcTime to the minute, its seconds
// dropped.
const QString Connect = QStringLiteral("Elérése RO Zaruzor IRE (Sorozatszám ZI0001)...");
const QString Decoding = QStringLiteral("Adatok dekódolása");
const QString Clock = QStringLiteral("Dátum / ido- illesztés a RO ZARUZOR IRE készülékhez  08.03.25 - 14:05");
const QString WaitAck = QStringLiteral("Nyugta várakozás...");
const QString Finishing = QStringLiteral("Kommunikáció befejezése");
const QString ReceiveChecksumWarning = QStringLiteral("Figyelmeztetés adatok fogadásakor (Kontroll összeg hibás)");
const QString SendChecksumWarning = QStringLiteral("Figyelmeztetés az adatküldésnél (Kontroll összeg hibás)");
const QString Header = QStringLiteral("Fejléc adatainak küldése (1 blokk az 1 ból)");

// Log text of one received block, numbered from 1.
QString Block(int n) { return QStringLiteral("Adatok fogadása (block %1)").arg(n); }

// Joins log fragments in the given order so a case can mix loops of block lines with single lines.
std::vector<TLogLine> Concat(std::initializer_list<std::vector<TLogLine>> parts) {
    std::vector<TLogLine> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Blocks first..last received without trouble.
std::vector<TLogLine> Blocks(int first, int last) {
    std::vector<TLogLine> lines;
    for (int n = first; n <= last; ++n)
        lines.emplace_back(Block(n), liDone);
    return lines;
}

// Fixed time handed to each thread through CurrentTime, so the clock log line and the clock block
// the simulator receives do not depend on when the test runs.
const QDateTime PcTime(QDate(2025, 3, 8), QTime(14, 5, 30));

// Image of 5 blocks: header and two series of 40 samples (1,258 bytes, padded to 1,280).
QByteArray FiveBlockImage() { return BuildTransferImage(*SampleTransfer(2, 40)); }

// An image that announces 3 blocks after the header but whose data fit into the first two
// blocks; the rest is spaces.
QByteArray OverAnnouncedImage() {
    // The first three bytes carry the announced block count; the append pads to 4 * 256 = 1,024
    // bytes, a header plus three blocks, so a third block exists to be sent unless EarlyLastBlock
    // stops the simulator first.
    QByteArray image = BuildTransferImage(*SampleTransfer(1, 10));
    image.replace(0, 3, "003");
    image.append(QByteArray(4 * 256 - image.size(), ' '));
    return image;
}

// CancelAfterBytes of -1 means no cancel; any value from 0 up cancels once the simulator has sent
// that many bytes.
struct LinkCase {
    const char* Name;
    bool Send;
    TSimFaults Faults;
    TXxResult Result;
    std::vector<TLogLine> Log;
    std::vector<TXxState> States;
    qint64 CancelAfterBytes = -1;
};

// Starts from default faults and lets the lambda change only the fields a case needs.
TSimFaults Faults(std::function<void(TSimFaults&)> set) {
    TSimFaults f;
    set(f);
    return f;
}

// A receive passes through xsReceiving before converting, while a send goes from waiting straight
// to converting; failing cases list the states they reached and then xsError.
const std::vector<TXxState> ReceiveOk = {xsWaiting, xsReceiving, xsConverting, xsSending, xsDone};
const std::vector<TXxState> SendOk = {xsWaiting, xsConverting, xsSending, xsDone};

// Every case runs against the same five-block image. The rows fix the retry rule: one refusal or
// bad checksum gives a failed step, a warning and a retry, and the third failure ends with the
// error line instead of a warning. CancelDuringABlock stops after the same byte count as
// CablePulledInBlock2, yet ends as xrCancelled with its own line rather than a time-out. A wrong
// greeting reply ends at the connect line, before any block.
std::vector<LinkCase> Cases() {
    const QString receiveError = QStringLiteral("Hiba az adatok fogadásánál (%1)");
    const QString sendError = QStringLiteral("Hiba az adatküldésben (%1)- Készülék válasza hibás.");
    return {
        {"CleanReceive",
         false,
         {},
         xrSuccess,
         Concat({{{Connect, liDone}},
                 Blocks(1, 5),
                 {{Decoding, liDone}, {Clock, liDone}, {WaitAck, liDone}, {Finishing, liDone}}}),
         ReceiveOk},
        {"OneCorruptedBlockIsReceivedAgain", false, Faults([](TSimFaults& f) { f.CorruptBlock = 2; }), xrSuccess,
         Concat({{{Connect, liDone}, {Block(1), liDone}, {Block(2), liStepFailed}, {ReceiveChecksumWarning, liWarning}},
                 Blocks(2, 5),
                 {{Decoding, liDone}, {Clock, liDone}, {WaitAck, liDone}, {Finishing, liDone}}}),
         ReceiveOk},
        {"ThreeCorruptedTransmissionsFail",
         false,
         Faults([](TSimFaults& f) {
             // Block 2 is corrupted three times: the first two failures each log a warning, the
             // third produces the receive error, so block 3 is never reached.
             f.CorruptBlock = 2;
             f.CorruptTimes = 3;
         }),
         xrFailure,
         {{Connect, liDone},
          {Block(1), liDone},
          {Block(2), liStepFailed},
          {ReceiveChecksumWarning, liWarning},
          {Block(2), liStepFailed},
          {ReceiveChecksumWarning, liWarning},
          {Block(2), liStepFailed},
          {receiveError.arg("Kontroll összeg hibás"), liError}},
         {xsWaiting, xsReceiving, xsError}},
        {"EndByte03IsAProtocolFault",
         false,
         Faults([](TSimFaults& f) { f.BadEndBlock = 1; }),
         xrFailure,
         {{Connect, liDone}, {Block(1), liStepFailed}, {receiveError.arg("Jegyzokönyv hibás"), liError}},
         {xsWaiting, xsReceiving, xsError}},
        {"WrongGreetingReply",
         false,
         Faults([](TSimFaults& f) { f.GreetingReply = 0xAA; }),
         xrFailure,
         {{Connect, liStepFailed}, {"Hiba: A készülék RO Zaruzor IRE hibásan válaszol.", liError}},
         {xsWaiting, xsError}},
        {"NoAnswer",
         false,
         Faults([](TSimFaults& f) { f.Silent = true; }),
         xrFailure,
         {{Connect, liStepFailed}, {"Hiba: A készülék RO Zaruzor IRE nem válaszol.", liError}},
         {xsWaiting, xsError}},
        {"CablePulledInBlock2",
         false,
         Faults([](TSimFaults& f) { f.CablePullAfter = 1 + 261 + 100; }),
         xrFailure,
         {{Connect, liDone},
          {Block(1), liDone},
          {Block(2), liStepFailed},
          {"Kommunikációs hiba (Timeout (olvasásnál))", liError}},
         {xsWaiting, xsReceiving, xsError}},
        {"CancelDuringABlock",
         false,
         {},
         xrCancelled,
         {{Connect, liDone}, {Block(1), liDone}, {Block(2), liStepFailed}, {"Kezelo által megszakítva", liError}},
         {xsWaiting, xsReceiving, xsError},
         1 + 261 + 100},
        {"BadClockGreetingReply",
         false,
         Faults([](TSimFaults& f) { f.ClockGreetingReply = 0x15; }),
         xrFailure,
         Concat({{{Connect, liDone}},
                 Blocks(1, 5),
                 {{Decoding, liDone}, {Clock, liStepFailed}, {sendError.arg("Jegyzokönyv hibás"), liError}}}),
         {xsWaiting, xsReceiving, xsConverting, xsSending, xsError}},
        {"ClockBlockRefusedOnce", false, Faults([](TSimFaults& f) { f.NakCount = 1; }), xrSuccess,
         Concat({{{Connect, liDone}},
                 Blocks(1, 5),
                 {{Decoding, liDone},
                  {Clock, liDone},
                  {WaitAck, liStepFailed},
                  {SendChecksumWarning, liWarning},
                  {WaitAck, liDone},
                  {Finishing, liDone}}}),
         ReceiveOk},
        {"CleanSend",
         true,
         {},
         xrSuccess,
         {{Connect, liDone},
          {"Adatok átalakítása...", liDone},
          {"Adatok küldése...", liDone},
          {Header, liDone},
          {Finishing, liDone}},
         SendOk},
        {"SendRefusedOnce",
         true,
         Faults([](TSimFaults& f) { f.NakCount = 1; }),
         xrSuccess,
         {{Connect, liDone},
          {"Adatok átalakítása...", liDone},
          {"Adatok küldése...", liDone},
          {Header, liStepFailed},
          {SendChecksumWarning, liWarning},
          {Header, liDone},
          {Finishing, liDone}},
         SendOk},
        {"SendRefusedThreeTimes",
         true,
         Faults([](TSimFaults& f) { f.NakCount = 3; }),
         xrFailure,
         {{Connect, liDone},
          {"Adatok átalakítása...", liDone},
          {"Adatok küldése...", liDone},
          {Header, liStepFailed},
          {SendChecksumWarning, liWarning},
          {Header, liStepFailed},
          {SendChecksumWarning, liWarning},
          {Header, liStepFailed},
          {sendError.arg("Kontroll összeg hibás"), liError}},
         {xsWaiting, xsConverting, xsSending, xsError}},
        {"SendAnswered05",
         true,
         Faults([](TSimFaults& f) { f.FrameReply = 0x05; }),
         xrFailure,
         {{Connect, liDone},
          {"Adatok átalakítása...", liDone},
          {"Adatok küldése...", liDone},
          {Header, liStepFailed},
          {sendError.arg("Jegyzokönyv hibás"), liError}},
         {xsWaiting, xsConverting, xsSending, xsError}},
        {"SendWrongGreetingReply",
         true,
         Faults([](TSimFaults& f) { f.GreetingReply = 0x55; }),
         xrFailure,
         {{Connect, liStepFailed}, {"Hiba: A készülék RO Zaruzor IRE hibásan válaszol.", liError}},
         {xsWaiting, xsError}},
    };
}

// Data for a send: one block, the ident lines and device number 0; DeviceTime is PcTime plus 10
// seconds.
std::unique_ptr<TXxInformation> IdentTransfer() {
    auto info = std::make_unique<TXxInformation>();
    info->BlockCount = 1;
    info->Line1 = "Brekstal Kft.";
    info->Line2 = "Szerel\xF5 \xFAt 12";
    info->Line3 = "1111 Budapest";
    info->Line4 = "Tel. 06 1 234 5678";
    info->DeviceNumber = 0;
    info->DeviceTime = DateTimeValue::FromDateTime(PcTime.addSecs(10));
    return info;
}

// Parameter fixture; tests are named after each case's Name.
class LinkTransfer : public ::testing::TestWithParam<LinkCase> {};

// One receive from the simulated instrument, with everything it reports recorded.
struct TReceive {
    // Members are built in declaration order, so Link and Info exist before Thread takes Info and
    // Link.Unit; moving Thread above them would hand it unconstructed objects.
    TSimulatedLink Link;
    TXxInformation Info;
    TRecordingObserver Observer;
    TRxThread Thread;
    explicit TReceive(const QByteArray& image, TSimFaults faults = {})
        : Link(image, faults), Thread(Info, &Observer, Link.Unit) {
        // The serial number the connect line shows.
        Info.SerialNumber = QStringLiteral("ZI0001");
        Thread.CurrentTime = [] { return PcTime; };
    }
};

} // namespace

// Builds a send or receive thread on one simulated link and checks the log, states, result, the
// single end notification, that the port is closed, and how far the link's clock advanced.
TEST_P(LinkTransfer, LogStatesAndResult) {
    const LinkCase& c = GetParam();
    TSimulatedLink link(FiveBlockImage(), c.Faults);
    TRecordingObserver observer;
    // A send needs ident data to transmit; a receive starts from empty information and fills it.
    std::unique_ptr<TXxInformation> info = c.Send ? IdentTransfer() : std::make_unique<TXxInformation>();
    info->SerialNumber = QStringLiteral("ZI0001");
    std::unique_ptr<TXxThread> thread;
    if (c.Send)
        thread = std::make_unique<TTxThread>(*info, &observer, link.Unit);
    else
        thread = std::make_unique<TRxThread>(*info, &observer, link.Unit);
    thread->CurrentTime = [] { return PcTime; };
    if (c.CancelAfterBytes >= 0)
        link.Simulator->OnByteSent = [&](qint64 n) {
            if (n == c.CancelAfterBytes)
                thread->Cancel();
        };
    const double start = link.Clock.Seconds();

    EXPECT_EQ(thread->Execute(), c.Result);

    EXPECT_EQ(observer.Lines, c.Log);
    EXPECT_EQ(observer.States, c.States);
    // Exactly one notification for every case, cancel included, and it is true only for success.
    EXPECT_EQ(observer.Notifications, std::vector<bool>{c.Result == xrSuccess});
    EXPECT_EQ(observer.Ended, c.Result);
    // The port is closed whatever the outcome.
    EXPECT_FALSE(link.Unit.IsOpen());
    // Only a silent instrument makes the thread wait out its 5-second patience; a pulled cable
    // is noticed at once.
    const double waited = link.Clock.Seconds() - start;
    if (c.Faults.Silent)
        EXPECT_TRUE(waited > 5 && waited < 6) << waited;
    else
        EXPECT_LT(waited, 5) << waited;
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkTransfer, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// The OnTransferred handler runs once and already sees the decoded tables in the very information
// object the test passed in. Afterwards the stream holds 1,280 bytes, five blocks of 256, and the
// clock block sent back must repeat the image's first 104 bytes and then carry the shown trailing
// text.
TEST(LinkReceive, DecodesTheTransferAndSendsTheClockWithTheInstrumentsOwnLines) {
    const std::unique_ptr<TXxInformation> sent = SampleTransfer(2, 40);
    TReceive r(BuildTransferImage(*sent));
    int handedOver = 0;
    r.Thread.OnTransferred = [&](TXxThread& t) {
        ++handedOver;
        EXPECT_EQ(&t.Information, &r.Info);
        EXPECT_EQ(t.Information.TableCount(), 2);
    };
    ASSERT_EQ(r.Thread.Execute(), xrSuccess);
    EXPECT_EQ(handedOver, 1);
    EXPECT_EQ(r.Thread.Stream().Size(), 1280);
    EXPECT_EQ(r.Info.Line2, sent->Line2);
    ASSERT_EQ(r.Info.TableCount(), 2);
    EXPECT_EQ(r.Info.Tables(1).ValueCount(), 40);
    EXPECT_EQ(r.Info.Tables(1).Values(39).Press, sent->Tables(1).Values(39).Press);
    // The instrument got its own ident bytes back and the PC clock.
    ASSERT_TRUE(r.Link.Simulator->ClockReceived());
    const TSimReceivedBlock& block = r.Link.Simulator->ClockBlock();
    EXPECT_TRUE(block.Problems.isEmpty()) << block.Problems.join("; ").toStdString();
    EXPECT_EQ(block.Data.left(104), r.Link.Simulator->Image().left(104));
    EXPECT_EQ(block.Data.mid(104), QByteArray("PPPP_05:14_6_08.03.25   "));
}

// Block 3 is refused once and sent again; the stream still equals the image, so the retried block
// replaces the bad copy instead of being appended.
TEST(LinkReceive, OneCorruptedBlockIsStoredOnce) {
    TSimFaults faults;
    faults.CorruptBlock = 3;
    TReceive r(FiveBlockImage(), faults);
    ASSERT_EQ(r.Thread.Execute(), xrSuccess);
    EXPECT_EQ(r.Link.Simulator->NaksReceived(), 1);
    EXPECT_EQ(r.Thread.Stream().Data(), FiveBlockImage());
}

TEST(LinkReceive, EarlyLastBlockCutsTheStreamAndDecodesWhatArrived) {
    TSimFaults faults;
    faults.EarlyLastBlock = 2;
    TReceive r(OverAnnouncedImage(), faults);
    ASSERT_EQ(r.Thread.Execute(), xrSuccess);
    EXPECT_EQ(r.Thread.Stream().Size(), 512);
    ASSERT_EQ(r.Info.TableCount(), 1);
    EXPECT_EQ(r.Info.Tables(0).ValueCount(), 10);
    EXPECT_EQ(r.Observer.Lines[2], TLogLine(Block(2), liDone));
    EXPECT_EQ(r.Observer.Lines[3], TLogLine(Decoding, liDone));
}

// A header-only image gives 256 bytes, no tables and exactly one block line.
TEST(LinkReceive, SingleBlockImageGivesATransferWithoutSeries) {
    TXxInformation empty;
    empty.Line1 = "Only the header";
    TReceive r(BuildTransferImage(empty));
    ASSERT_EQ(r.Thread.Execute(), xrSuccess);
    EXPECT_EQ(r.Thread.Stream().Size(), 256);
    EXPECT_EQ(r.Info.TableCount(), 0);
    EXPECT_EQ(r.Info.Line1, QByteArray("Only the header"));
    EXPECT_EQ(std::count(r.Observer.Lines.begin(), r.Observer.Lines.end(), TLogLine(Block(1), liDone)), 1);
}

// A negative count in the header is rejected as a protocol fault and ends the receive with the
// receive error line.
TEST(LinkReceive, ImpossibleBlockCountIsAProtocolFault) {
    QByteArray image = FiveBlockImage();
    image.replace(0, 3, "-04");
    TReceive r(image);
    EXPECT_EQ(r.Thread.Execute(), xrFailure);
    EXPECT_EQ(r.Observer.Lines.back(), TLogLine("Hiba az adatok fogadásánál (Jegyzokönyv hibás)", liError));
}

TEST(LinkReceive, UndecodableImageNamesObjectAndPosition) {
    // A series record followed by spaces: they read as samples until the image ends inside one.
    QByteArray image = BuildTransferImage(*SampleTransfer(0, 0));
    image.replace(256, 30, QByteArray(30, '7'));
    TReceive r(image);
    EXPECT_EQ(r.Thread.Execute(), xrFailure);
    // The decoding error names the object type and stream offset and wraps the same "Stream read
    // error" text that the stream's exact reads throw.
    EXPECT_EQ(r.Observer.Lines.back(), TLogLine("Hiba a dekódolt adatokban (Adatátviteli hiba - keresse a szervízt "
                                                "(TXxValue@512: Stream read error))",
                                                liError));
}

// The thread clears the store flag exactly once; the handler then sets it again, so the transfer
// fails: the handler's own line stays last with no finishing line, the state ends at xsError and
// the notification is false. The handler also sees the port still open.
TEST(LinkHandOver, StoreIncompleteMakesTheTransferFailWithoutTheFinishingLine) {
    struct TFlag : TXxStoreState {
        bool Set = true;
        int Cleared = 0;
        void ClearStoreIncomplete() override { Set = false, ++Cleared; }
        bool StoreIncomplete() const override { return Set; }
    } flag;
    TReceive r(FiveBlockImage());
    r.Thread.StoreState = &flag;
    r.Thread.OnTransferred = [&](TXxThread& t) {
        EXPECT_TRUE(r.Link.Unit.IsOpen());
        t.AddLogLine("series not stored");
        t.SetLineIcon(liWarning);
        flag.Set = true;
    };
    EXPECT_EQ(r.Thread.Execute(), xrFailure);
    EXPECT_EQ(flag.Cleared, 1);
    EXPECT_EQ(r.Observer.Lines.back(), TLogLine("series not stored", liWarning));
    EXPECT_EQ(r.Observer.States.back(), xsError);
    EXPECT_EQ(r.Observer.Notifications, std::vector<bool>{false});
}

// An exception thrown by the handler ends the transfer as a failure, its text becoming the last
// log line as an error.
TEST(LinkHandOver, AFailingHandlerEndsTheTransferWithItsMessage) {
    TReceive r(FiveBlockImage());
    r.Thread.OnTransferred = [](TXxThread&) { throw EAppError("store failed"); };
    EXPECT_EQ(r.Thread.Execute(), xrFailure);
    EXPECT_EQ(r.Observer.Lines.back(), TLogLine("store failed", liError));
}

// Line3 is cut to its first 24 characters, and the last block progress report is 256, the whole
// block. No CurrentTime is set here, and the expected clock equals DeviceTime, PcTime plus 10
// seconds, to the minute.
TEST(LinkSend, TheInstrumentGetsTheIdentLinesAndTheClock) {
    TSimulatedLink link(FiveBlockImage());
    std::unique_ptr<TXxInformation> info = IdentTransfer();
    info->Line3 = "A line that is longer than twenty-four";
    info->SerialNumber = QStringLiteral("ZI0001");
    TRecordingObserver observer;
    TTxThread thread(*info, &observer, link.Unit);
    ASSERT_EQ(thread.Execute(), xrSuccess);
    ASSERT_TRUE(link.Simulator->IdentReceived());
    const TSimReceivedBlock& block = link.Simulator->IdentBlock();
    EXPECT_TRUE(block.Problems.isEmpty()) << block.Problems.join("; ").toStdString();
    EXPECT_EQ(block.Lines[0], "Brekstal Kft.");
    EXPECT_EQ(block.Lines[1], QString::fromUtf8("Szerelő út 12"));
    EXPECT_EQ(block.Lines[2], "A line that is longer th");
    EXPECT_EQ(block.BlockCount, 1);
    EXPECT_EQ(block.DeviceNumber, 0);
    EXPECT_EQ(block.Clock, QDateTime(QDate(2025, 3, 8), QTime(14, 5)));
    EXPECT_EQ(observer.BlockProgress.back(), 256);
}

// A refused ident block goes out again byte for byte, checksum included.
TEST(LinkSend, ARefusedBlockIsSentAgainUnchanged) {
    TSimFaults faults;
    faults.NakCount = 1;
    TSimulatedLink link(FiveBlockImage(), faults);
    std::unique_ptr<TXxInformation> info = IdentTransfer();
    info->SerialNumber = QStringLiteral("ZI0001");
    // Runs with a null observer, so the transfer must complete without anyone to report to.
    TTxThread thread(*info, nullptr, link.Unit);
    ASSERT_EQ(thread.Execute(), xrSuccess);
    const QList<QByteArray>& frames = link.Simulator->FramesReceived();
    // Exactly two frames, the refused one and its resend, and they are identical; the leading
    // bytes and the trailing byte are compared literally.
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_EQ(frames[0].left(7), QByteArray("\x02"
                                            "1001_B"));
    EXPECT_EQ(frames[0].right(1), QByteArray("\x04"));
}

// Reports reach an observer on the user-interface thread through its event loop, in order and
// on that thread, while the transfer runs on a thread of its own.
TEST(LinkObserver, QueuedObserverDeliversOnItsOwnThreadInOrder) {
    // Expected is captured when target is built on the test thread; each AddLogLine arriving on
    // another thread counts into WrongThread.
    struct TThreadCheckingObserver : TRecordingObserver {
        QThread* Expected = QThread::currentThread();
        int WrongThread = 0;
        void AddLogLine(const QString& text) override {
            WrongThread += QThread::currentThread() != Expected;
            TRecordingObserver::AddLogLine(text);
        }
    } target;
    TXxQueuedObserver queued(target);
    // A synchronous receive with a direct observer supplies the lines and states the queued run
    // must reproduce.
    TReceive reference(FiveBlockImage());
    reference.Thread.Execute();
    TSimulatedLink link(FiveBlockImage());
    TXxInformation info;
    info.SerialNumber = QStringLiteral("ZI0001");
    TRxThread thread(info, &queued, link.Unit);
    thread.CurrentTime = [] { return PcTime; };
    // Start runs the transfer on its own thread; the loop pumps this thread's events, where the
    // queued reports arrive, until the end report comes or 20 seconds pass, and Wait then joins
    // the thread.
    thread.Start();
    QElapsedTimer timer;
    timer.start();
    while (!target.Ended && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread.Wait();
    EXPECT_EQ(target.Ended, xrSuccess);
    EXPECT_EQ(target.WrongThread, 0);
    EXPECT_EQ(target.Lines, reference.Observer.Lines);
    EXPECT_EQ(target.States, reference.Observer.States);
}

// The link trace stays silent unless turned on; turned on, it shows what a bug report about an
// instrument needs: the greeting, each frame with its check, the refusals and the time-out.
TEST(LinkTrace, OffByDefaultOnItShowsFramesRefusalsAndTimeOuts) {
    // Static because the handler is a captureless lambda converted to a plain function pointer,
    // which can reach only static storage.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            // Keeps only messages of the link trace category and drops all other output.
            if (context.category && QByteArrayView(context.category) == "tamvik.link")
                messages << text;
        });
    // One receive with a corrupted block 2 and one with a silent instrument; together they produce
    // accepted and refused frames, a resend and a time-out.
    const auto receive = [] {
        TSimFaults corrupt;
        corrupt.CorruptBlock = 2;
        TReceive(FiveBlockImage(), corrupt).Thread.Execute();
        TSimFaults silent;
        silent.Silent = true;
        TReceive(FiveBlockImage(), silent).Thread.Execute();
    };
    receive();
    const QStringList byDefault = messages;
    // Debug output of the category is on for the second run only; the filter rules and the
    // previous handler are restored before any check, so a failing assertion leaves no global
    // logging state behind.
    QLoggingCategory::setFilterRules(QStringLiteral("tamvik.link.debug=true"));
    receive();
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);

    EXPECT_TRUE(byDefault.isEmpty()) << byDefault.join('\n').toStdString();
    const auto traced = [&](const QString& start) {
        return std::any_of(messages.begin(), messages.end(), [&](const QString& m) { return m.startsWith(start); });
    };
    // Each expected message is matched by its start only, so everything after the given prefix may
    // vary.
    EXPECT_TRUE(traced("greeting answer 55 (expected 55)"));
    EXPECT_TRUE(traced("block 1 frame, accepted: 02 "));
    EXPECT_TRUE(traced("block 2 frame, sum wrong: 02 "));
    EXPECT_TRUE(traced("refused: transmission 1 of 3"));
    EXPECT_TRUE(traced("block 5 frame, accepted, last: 02 "));
    EXPECT_TRUE(traced("sent frame: 02 31 "));
    EXPECT_TRUE(traced("answer 06"));
    EXPECT_TRUE(traced("no byte within 5 s"));
}
