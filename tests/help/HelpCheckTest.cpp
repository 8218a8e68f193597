// The help pages as shipped: every topic the program opens leads to a page and an anchor, and the
// check itself finds the faults it is there for.
#include "help/HelpCheck.h"
#include "app/Commands.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// ASSERT_TRUE in a void helper only returns from the helper; the caller then goes on without the
// file.
void Write(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}
} // namespace

TEST(HelpCheck, EveryTopicOfTheProgramLeadsToAnExistingPageAndNoLinkIsBroken) {
    const QStringList topics = ProgramHelpTopics();
    // The commands' numbers and the dialogs' fields and buttons are all among them.
    for (const char* id : {"3100", "3103", "3116", "3134", "3080", "3081", "3082", "3013", "Messreihen bearbeiten",
                           "Berichtfunktionen", "Adressbuch importieren"})
        EXPECT_TRUE(topics.contains(QString::fromUtf8(id))) << id;
    // An empty list means the help project built into the resources under ":/help" has no fault
    // for these topics.
    EXPECT_EQ(CheckHelpProject(QStringLiteral(":/help"), topics), QStringList());
}

TEST(HelpCheck, NamesEachFaultOfABrokenProject) {
    QTemporaryDir dir;
    // Planted faults: missing.html is listed but never written, stray.css is written but not
    // listed, "gone.html" is a contents entry, and keyword 2 points at an anchor that does not
    // exist.
    Write(dir.filePath("tamvik.qhp"), R"(<?xml version="1.0" encoding="UTF-8"?>
<QtHelpProject version="1.0"><namespace>x</namespace><virtualFolder>doc</virtualFolder><filterSection>
<toc><section title="Start" ref="index.html"/><section title="Gone" ref="gone.html"/></toc>
<keywords>
<keyword name="A" id="1" ref="index.html#a"/>
<keyword name="B" id="2" ref="index.html#nowhere"/>
</keywords>
<files><file>index.html</file><file>alone.html</file><file>missing.html</file></files>
</filterSection></QtHelpProject>)");
    // index.html holds anchor "a", so "index.html#a" is fine. "other.html", "#b" and "pic.png" are
    // reported, while the outside https link is not checked.
    Write(dir.filePath("index.html"), R"(<html><body><h1 id="a">A</h1>
<a href="index.html#a">here</a> <a href="other.html">other</a> <a href="#b">b</a>
<a href="https://example.org/">outside</a> <img src="pic.png"></body></html>)");
    // alone.html is listed and exists, but no contents entry or link reaches it.
    Write(dir.filePath("alone.html"), "<html><body>nobody links here</body></html>");
    Write(dir.filePath("stray.css"), "");

    // Topics are matched against the keyword ids: 1 is fine, 2 leads to the missing anchor, and 3
    // has no keyword at all.
    const QStringList faults = CheckHelpProject(dir.path(), {"1", "2", "3"});
    const QStringList expected = {
        "the listed file 'missing.html' does not exist",
        "the file 'stray.css' is not listed in tamvik.qhp",
        "the contents entry 'gone.html' leads nowhere",
        "the index entry 'index.html#nowhere' leads nowhere",
        "the topic '2' leads to 'index.html#nowhere', which does not exist",
        "the topic '3' has no keyword",
        "index.html: the link 'other.html' is broken",
        "index.html: the link '#b' is broken",
        "index.html: the picture 'pic.png' is missing",
        "the page 'alone.html' cannot be reached from the contents",
    };
    // The exact list, in order: file listing, contents, index, topics, page links and pictures,
    // then pages that cannot be reached.
    EXPECT_EQ(faults, expected);
}
