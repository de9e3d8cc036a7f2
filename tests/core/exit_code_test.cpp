// The list of exit codes against the man page's list of the saver's exit
// codes (EXIT STATUS in docs/morva.6.in, the one place users read them):
// the page has an entry for every code the saver ends with, in the list's
// order, each as the parent sees it and beginning with the list's words, and
// no entry the list does not have.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/exit_code.h"

namespace {

struct ListEntry {
    std::string code;
    std::string when;
};

// The tagged paragraphs of the section (a ".TP" line, a ".B <code>" tag,
// then the text), up to its first untagged paragraph (".PP") or the next
// section: each tag with the text's first plain lines joined by spaces.
std::vector<ListEntry> taggedParagraphs(std::istream& page, const std::string& section)
{
    std::string line;
    while (std::getline(page, line) && line != ".SH " + section) {
    }
    std::vector<std::string> lines;
    while (std::getline(page, line) && line.rfind(".SH ", 0) != 0 && line != ".PP")
        lines.push_back(line);
    std::vector<ListEntry> entries;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != ".TP" || lines[i + 1].rfind(".B ", 0) != 0)
            continue;
        ListEntry entry{lines[i + 1].substr(3), ""};
        for (size_t j = i + 2; j < lines.size() && !lines[j].empty() && lines[j][0] != '.'; ++j)
            entry.when += (entry.when.empty() ? "" : " ") + lines[j];
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace

TEST(ExitCodes, TheManPageListIsTheSaversRowsOfTheList)
{
    std::ifstream page(MORVA_MAN_PAGE);
    ASSERT_TRUE(page.is_open()) << MORVA_MAN_PAGE;
    const std::vector<ListEntry> listed = taggedParagraphs(page, "EXIT STATUS");
    std::vector<ExitCodeRow> saverRows;
    for (const ExitCodeRow& row : kExitCodes)
        if (row.saver)
            saverRows.push_back(row);
    ASSERT_EQ(listed.size(), saverRows.size()) << "the man page's list and the saver's codes differ in number";
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].code, std::to_string(exitStatusSeen(saverRows[i].code))) << "entry " << i;
        EXPECT_EQ(listed[i].when.rfind(saverRows[i].when, 0), 0u)
            << "entry " << listed[i].code << " begins \"" << listed[i].when.substr(0, 40) << "\", not \""
            << saverRows[i].when << "\"";
    }
}

TEST(ExitCodes, NumbersAreDistinctAsTheParentSeesThem)
{
    for (size_t i = 0; i < kExitCodeCount; ++i)
        for (size_t j = i + 1; j < kExitCodeCount; ++j)
            EXPECT_NE(exitStatusSeen(kExitCodes[i].code), exitStatusSeen(kExitCodes[j].code)) << kExitCodes[i].when;
}
