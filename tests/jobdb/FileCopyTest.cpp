/*
 * Checks that FileOps::CopyFileContents leaves the target byte-identical to the source whatever a
 * substituted kernel copy function does, and that any other failure comes back as EAppError
 * carrying the system's text. The fakes share the counter calls and the errno value refusal;
 * KernelCopyGuard zeroes calls and installs one fake per case. SetUp writes a 200,003-byte random
 * source and a longer target of 300,000 'x' bytes.
 */
#include "common/AppError.h"
#include "jobdb/FileOps.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace {
// The kernel copies of the cases: each counts its calls.
int calls = 0;
// The errno RefuseAtOnce sets; each case stores it before installing the fake.
int refusal = 0;

ssize_t RefuseAtOnce(int, int, size_t) {
    ++calls;
    errno = refusal;
    return -1;
}
// The first call copies at most 10,000 bytes with the real call, which moves both file positions
// because no offsets are passed; every later call fails with EXDEV, so the rest has to arrive
// another way.
ssize_t RefuseAfterAPart(int in, int out, size_t) {
    if (calls++ == 0)
        return ::copy_file_range(in, nullptr, out, nullptr, 10'000, 0);
    errno = EXDEV;
    return -1;
}
// If called until it returns 0, a 200,003-byte source takes 48 pieces of 4,097 bytes, one of
// 3,347, then a 0.
ssize_t CopyShortPieces(int in, int out, size_t) {
    ++calls;
    return ::copy_file_range(in, nullptr, out, nullptr, 4097, 0);
}
// Claims the end of input before a single byte was copied.
ssize_t ReportTheEndAtOnce(int, int, size_t) {
    ++calls;
    return 0;
}
ssize_t FailWithAnInputOutputError(int, int, size_t) {
    ++calls;
    errno = EIO;
    return -1;
}

// Puts the kernel's own copy back when the test ends.
struct KernelCopyGuard {
    explicit KernelCopyGuard(FileOps::KernelCopyFunction copy) {
        calls = 0;
        FileOps::SetKernelCopyFunction(copy);
    }
    ~KernelCopyGuard() { FileOps::SetKernelCopyFunction(nullptr); }
};

class FileCopy : public ::testing::Test {
protected:
    void SetUp() override {
        content.resize(200'003);
        // The fixed seed gives the same content in every run and in each repeated SetUp.
        QRandomGenerator random(7);
        for (char& c : content)
            c = static_cast<char>(random.bounded(256));
        Write(from, content);
        // The target is longer than the copy: what lies beyond the copied size must go.
        Write(to, QByteArray(300'000, 'x'));
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString from = dir.filePath("a.tvd");
    QString to = dir.filePath("b.tvd");
    QByteArray content;
};

TEST_F(FileCopy, WhatTheKernelRefusesOrCutsShortIsCopiedInFull) {
    struct Case {
        const char* name;
        FileOps::KernelCopyFunction copy;
        int refusal;
    };
    const Case cases[] = {
        {"across file systems", RefuseAtOnce, EXDEV},
        {"no such call", RefuseAtOnce, ENOSYS},
        {"not offered by the file system", RefuseAtOnce, EOPNOTSUPP},
        {"invalid for these files", RefuseAtOnce, EINVAL},
        {"refused after a part", RefuseAfterAPart, 0},
        {"short pieces", CopyShortPieces, 0},
        {"the end reported too early", ReportTheEndAtOnce, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewrites both files, since the previous case left the target already equal to the
        // source.
        SetUp();
        refusal = c.refusal;
        KernelCopyGuard guard(c.copy);
        FileOps::CopyFileContents(from, to);
        EXPECT_GE(calls, 1);
        // Comparing whole files also catches 'x' bytes left beyond byte 200,003.
        EXPECT_TRUE(Read(to) == content) << Read(to).size() << " bytes";
    }
}

TEST_F(FileCopy, AnotherFailureOfTheKernelCopyIsReported) {
    KernelCopyGuard guard(FailWithAnInputOutputError);
    try {
        FileOps::CopyFileContents(from, to);
        FAIL() << "no failure";
    } catch (const EAppError& e) {
        // The message must carry the system's text for EIO, not merely report a failure.
        EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(strerror(EIO)))) << e.message().toStdString();
    }
}
} // namespace
