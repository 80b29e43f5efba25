// The version record compiled into the program and written into a Windows executable, and the title text the window
// builds from it.
#include <QString>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "program_resources.h"
#include "version_record.h"

namespace {

// The resource script the build generated for a Windows executable, from the same constants as
// the record compiled into the program.
const std::string& windowsResourceScript() {
    static const std::string text = [] {
        std::ifstream in(TOLP_WINDOWS_RC);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }();
    return text;
}

bool scriptHasLine(const std::string& line) {
    std::istringstream lines(windowsResourceScript());
    for (std::string each; std::getline(lines, each);) {
        const auto start = each.find_first_not_of(' ');
        if (start != std::string::npos && each.substr(start) == line) {
            return true;
        }
    }
    return false;
}

TEST(VersionRecord, NumbersAreOnePointOneZeroFour) {
    EXPECT_EQ(versionRecord::major, 1);
    EXPECT_EQ(versionRecord::minor, 1);
    EXPECT_EQ(versionRecord::build, 0);
    EXPECT_EQ(versionRecord::revision, 4);
    ASSERT_FALSE(windowsResourceScript().empty()) << "cannot read " << TOLP_WINDOWS_RC;
    EXPECT_TRUE(scriptHasLine("FILEVERSION 1,1,0,4")) << windowsResourceScript();
    EXPECT_TRUE(scriptHasLine("PRODUCTVERSION 1,1,0,4")) << windowsResourceScript();
}

struct TextCase {
    const char* entry;
    const char* actual;
    const char* expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.entry; }

class VersionText : public testing::TestWithParam<TextCase> {};

TEST_P(VersionText, ReadsAsRecorded) {
    EXPECT_STREQ(GetParam().actual, GetParam().expected);
    const std::string line = std::string("VALUE \"") + GetParam().entry + "\", \"" + GetParam().expected + "\"";
    EXPECT_TRUE(scriptHasLine(line)) << line << " is not in " << TOLP_WINDOWS_RC << ":\n" << windowsResourceScript();
}

INSTANTIATE_TEST_SUITE_P(VersionRecord, VersionText,
                         testing::Values(TextCase{"FileVersion", versionRecord::fileVersion, "1.01.0004"},
                                         TextCase{"ProductVersion", versionRecord::productVersion, "1.01.0004"},
                                         TextCase{"FileDescription", versionRecord::fileDescription, "Tolp"},
                                         TextCase{"ProductName", versionRecord::productName, "Tolp"},
                                         TextCase{"InternalName", versionRecord::internalName, "tolp"}),
                         [](const auto& info) { return std::string(info.param.entry); });

TEST(VersionRecord, TextFollowsTheNumbers) {
    // The text is made from the same numbers: minor to two digits, revision to four.
    const QString expected = QString("%1.%2.%3")
                                 .arg(versionRecord::major)
                                 .arg(versionRecord::minor, 2, 10, QChar('0'))
                                 .arg(versionRecord::revision, 4, 10, QChar('0'));
    EXPECT_EQ(QString(versionRecord::fileVersion), expected);
}

TEST(VersionRecord, LanguageIsUsEnglishUnicode) {
    EXPECT_EQ(versionRecord::languageId, 0x0409);
    EXPECT_EQ(versionRecord::codePage, 1200);
    // The script's text block is named by language and code page in hexadecimal (0409, 04B0).
    EXPECT_TRUE(scriptHasLine("BLOCK \"040904B0\"")) << windowsResourceScript();
    EXPECT_TRUE(scriptHasLine("VALUE \"Translation\", 0x409, 1200")) << windowsResourceScript();
}

struct TitleCase {
    const char* title;
    const char* expected;
};

class TitleWithVersion : public testing::TestWithParam<TitleCase> {};

TEST_P(TitleWithVersion, AppendsMajorMinorRevision) {
    EXPECT_EQ(resources::titleWithVersion(GetParam().title), QString(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    VersionRecord, TitleWithVersion,
    testing::Values(TitleCase{"The Davivev Game", "The Davivev Game v. 1.1.4"}, TitleCase{"", " v. 1.1.4"},
                    TitleCase{"Tolp v. 1.1.4", "Tolp v. 1.1.4 v. 1.1.4"}),
    [](const auto& info) {
        return std::string(info.index == 0 ? "WindowTitle" : info.index == 1 ? "EmptyTitle" : "AlreadyVersioned");
    });

}  // namespace
