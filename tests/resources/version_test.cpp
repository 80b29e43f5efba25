// The version record compiled into the program, and the title text the window builds from it.
#include <QString>

#include <gtest/gtest.h>

#include <string>

#include "program_resources.h"
#include "version_record.h"

namespace {

// Pins the version numbers, the strings and the language fields to literals, so a change to the
// record has to be repeated here. Two further tests check text derived from the numbers: the file
// version string, which pads them, and the window title suffix, which does not. The string checks
// are parameterized, each case carrying its own expected text.
TEST(VersionRecord, NumbersAreOnePointOneZeroFour) {
    EXPECT_EQ(versionRecord::major, 1);
    EXPECT_EQ(versionRecord::minor, 1);
    EXPECT_EQ(versionRecord::build, 0);
    EXPECT_EQ(versionRecord::revision, 4);
}

struct TextCase {
    const char* entry;
    const char* actual;
    const char* expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of TextCase;
// without it a failure would dump the struct's bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.entry; }

class VersionText : public testing::TestWithParam<TextCase> {};

// Both sides are char pointers, so EXPECT_STREQ is needed to compare the characters; EXPECT_EQ
// would compare addresses.
TEST_P(VersionText, ReadsAsRecorded) { EXPECT_STREQ(GetParam().actual, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(VersionRecord, VersionText,
                         testing::Values(TextCase{"FileVersion", versionRecord::fileVersion, "1.01.0004"},
                                         TextCase{"ProductVersion", versionRecord::productVersion, "1.01.0004"},
                                         TextCase{"FileDescription", versionRecord::fileDescription, "Tolp"},
                                         TextCase{"ProductName", versionRecord::productName, "Tolp"},
                                         TextCase{"InternalName", versionRecord::internalName, "tolp"}),
                         [](const auto& info) { return std::string(info.param.entry); });

// The build number takes no part in the text: 1, 1 and 4 give "1.01.0004" whatever build holds.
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
}

struct TitleCase {
    const char* title;
    const char* expected;
};

class TitleWithVersion : public testing::TestWithParam<TitleCase> {};

// The suffix is appended unconditionally, even to an empty title or to one that already ends in
// it.
TEST_P(TitleWithVersion, AppendsMajorMinorRevision) {
    EXPECT_EQ(resources::titleWithVersion(GetParam().title), QString(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    VersionRecord, TitleWithVersion,
    testing::Values(TitleCase{"The Davivev Game", "The Davivev Game v. 1.1.4"}, TitleCase{"", " v. 1.1.4"},
                    TitleCase{"Tolp v. 1.1.4", "Tolp v. 1.1.4 v. 1.1.4"}),
    [](const auto& info) {
        // Names go by position, so they must follow the order of the values above. A fourth case
        // would also be called AlreadyVersioned, and gtest rejects duplicate names.
        return std::string(info.index == 0 ? "WindowTitle" : info.index == 1 ? "EmptyTitle" : "AlreadyVersioned");
    });

}  // namespace
