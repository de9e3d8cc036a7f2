// The list of exit codes against the README's table of the saver's exit
// codes: the table has a row for every code the saver ends with, in the
// list's order, each as the parent sees it and beginning with the list's
// words, and no row the list does not have.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/exit_code.h"

namespace {

struct TableRow {
    std::string code;
    std::string when;
};

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The rows of the first table whose heading line is exactly `heading`.
std::vector<TableRow> tableAfter(std::istream& in, const std::string& heading)
{
    std::vector<TableRow> rows;
    std::string line;
    while (std::getline(in, line) && line != heading) {
    }
    std::getline(in, line);  // the |---| line
    while (std::getline(in, line) && line.size() > 1 && line[0] == '|') {
        const size_t middle = line.find('|', 1);
        if (middle == std::string::npos)
            break;
        const size_t end = line.rfind('|');
        rows.push_back({trimmed(line.substr(1, middle - 1)), trimmed(line.substr(middle + 1, end - middle - 1))});
    }
    return rows;
}

}  // namespace

TEST(ExitCodes, TheReadmeTableIsTheSaversRowsOfTheList)
{
    std::ifstream readme(MORVA_README);
    ASSERT_TRUE(readme.is_open()) << MORVA_README;
    const std::vector<TableRow> table = tableAfter(readme, "| Exit code | When |");
    std::vector<ExitCodeRow> saverRows;
    for (const ExitCodeRow& row : kExitCodes)
        if (row.saver)
            saverRows.push_back(row);
    ASSERT_EQ(table.size(), saverRows.size()) << "the README's table and the saver's codes differ in number";
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].code, std::to_string(exitStatusSeen(saverRows[i].code))) << "row " << i;
        EXPECT_EQ(table[i].when.rfind(saverRows[i].when, 0), 0u)
            << "row " << table[i].code << " begins \"" << table[i].when.substr(0, 40) << "\", not \"" << saverRows[i].when << "\"";
    }
}

TEST(ExitCodes, NumbersAreDistinctAsTheParentSeesThem)
{
    for (size_t i = 0; i < kExitCodeCount; ++i)
        for (size_t j = i + 1; j < kExitCodeCount; ++j)
            EXPECT_NE(exitStatusSeen(kExitCodes[i].code), exitStatusSeen(kExitCodes[j].code)) << kExitCodes[i].when;
}
