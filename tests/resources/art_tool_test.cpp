// Regenerating the art with the art tool gives exactly the files committed beside the game.
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "little_endian.h"

namespace {

QSet<QString> filesUnder(const QString& root) {
    QSet<QString> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.insert(QDir(root).relativeFilePath(it.next()));
    }
    return files;
}

QString runArtTool(const QString& folder) {
    QProcess tool;
    tool.start(TOLP_ART_TOOL, {folder});
    if (!tool.waitForFinished(120000)) {
        return "did not finish";
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        return "failed: " + QString::fromLocal8Bit(tool.readAllStandardError());
    }
    return {};
}

TEST(ArtTool, RegeneratesTheCommittedFilesByteForByte) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString failure = runArtTool(out.path());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    const QSet<QString> made = filesUnder(out.path());
    const QSet<QString> committed = filesUnder(TOLP_COMMITTED_ART);
    EXPECT_EQ(made.size(), 13);
    EXPECT_EQ(made, committed) << "the tool's files and the committed ones differ in name";
    for (const QString& name : committed) {
        const QByteArray want = testbytes::contents(QDir(TOLP_COMMITTED_ART).filePath(name));
        const QByteArray got = testbytes::contents(QDir(out.path()).filePath(name));
        EXPECT_FALSE(want.isEmpty()) << name.toStdString();
        EXPECT_TRUE(got == want) << name.toStdString() << " differs: regenerate with tolp_art " << TOLP_COMMITTED_ART;
    }
}

TEST(ArtTool, RefusesAMissingArgument) {
    QProcess tool;
    tool.start(TOLP_ART_TOOL, {});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 2);
    EXPECT_TRUE(tool.readAllStandardError().contains("usage"));
}

}  // namespace
