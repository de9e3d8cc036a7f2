// The module's settings entry, morva.xml: well-formed, in the form of the
// bundled GL entries (checked against a DTD that every bundled entry passes
// too), with the controls a GL module offers, and passing only options the
// module knows, in a combination it runs with.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/commands.h"
#include "hosts/xscreensaver/options.h"

namespace {

const std::string kEntry = MORVA_TEST_SETTINGS_ENTRY;
const std::string kDtd = MORVA_TEST_SETTINGS_DTD;
// The entries the xscreensaver packages themselves ship; peers such as
// rss-glx put theirs in the same folder, in a form of their own.
constexpr char kBundledEntries[] =
    "dpkg-query -L xscreensaver xscreensaver-data xscreensaver-data-extra xscreensaver-gl "
    "xscreensaver-gl-extra 2>/dev/null | grep '^/usr/share/xscreensaver/config/.*\\.xml$'";

bool haveXmllint()
{
    int code = -1;
    commandOutput("xmllint --version >/dev/null 2>&1", &code);
    return code == 0;
}

// The value of an XPath expression over the entry, as xmllint gives it.
std::string xpath(const std::string& expression)
{
    std::string value = commandOutput("xmllint --xpath '" + expression + "' '" + kEntry + "' 2>&1");
    if (!value.empty() && value.back() == '\n')
        value.pop_back();  // xmllint ends its answer with one
    return value;
}

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

class SettingsEntry : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(haveXmllint()) << "xmllint is missing: install libxml2-utils (tools/setup.sh does)";
    }
};

TEST_F(SettingsEntry, IsValidInTheBundledEntriesForm)
{
    int code = -1;
    const std::string errors = commandOutput(
        "xmllint --noout --dtdvalid '" + kDtd + "' '" + kEntry + "' 2>&1", &code);
    EXPECT_EQ(code, 0) << errors;

    // The DTD is only as good as its fit to the real ones.
    std::string files;
    for (const std::string& file : words(commandOutput(kBundledEntries)))
        if (std::filesystem::is_regular_file(file))
            files += " '" + file + "'";
    if (files.empty())
        return;  // no xscreensaver package installed
    const std::string bundled =
        commandOutput("xmllint --noout --dtdvalid '" + kDtd + "'" + files + " 2>&1", &code);
    EXPECT_EQ(code, 0) << bundled;
}

TEST_F(SettingsEntry, NamesTheModuleAndOffersTheGlControls)
{
    EXPECT_EQ(xpath("string(/screensaver/@name)"), "morva");
    EXPECT_EQ(xpath("string(/screensaver/@_label)"), "morva!");
    EXPECT_EQ(xpath("string(/screensaver/@gl)"), "yes");
    EXPECT_EQ(xpath("string(/screensaver/command/@arg)"), "--root");

    const std::string delay = "/screensaver/number[@id=\"delay\"]";
    EXPECT_EQ(xpath("string(" + delay + "/@type)"), "slider");
    EXPECT_EQ(xpath("string(" + delay + "/@arg)"), "--delay %");
    EXPECT_EQ(xpath("string(" + delay + "/@_label)"), "Frame rate");
    EXPECT_EQ(xpath("string(" + delay + "/@_low-label)"), "Low");
    EXPECT_EQ(xpath("string(" + delay + "/@_high-label)"), "High");
    EXPECT_EQ(xpath("string(" + delay + "/@low)"), "0");
    EXPECT_EQ(xpath("string(" + delay + "/@high)"), "100000");
    EXPECT_EQ(xpath("string(" + delay + "/@default)"), std::to_string(kDefaultFrameDelay));
    EXPECT_EQ(xpath("string(" + delay + "/@convert)"), "invert");

    EXPECT_EQ(xpath("string(//boolean[@id=\"showfps\"]/@arg-set)"), "--fps");
    EXPECT_EQ(xpath("string(//boolean[@id=\"showfps\"]/@_label)"), "Show frame rate");
    EXPECT_EQ(xpath("string(//boolean[@id=\"wire\"]/@arg-set)"), "--wireframe");
    EXPECT_EQ(xpath("count(//xscreensaver-updater)"), "1");

    // The settings program shows the description's last line as the author.
    const std::string description = xpath("string(/screensaver/_description)");
    const size_t end = description.find_last_not_of(" \n");
    ASSERT_NE(end, std::string::npos);
    const size_t lineStart = description.rfind('\n', end) + 1;
    EXPECT_EQ(description.substr(lineStart, end + 1 - lineStart),
              "Written by the morva! developers; 2026.");
}

// Every option the entry can pass is one the module knows, with its value
// where it takes one; and the command the settings program builds with all
// of them runs.
TEST_F(SettingsEntry, PassesOnlyOptionsTheModuleKnows)
{
    const std::string text = commandOutput("cat '" + kEntry + "'");
    const std::regex attribute("(arg|arg-set|arg-unset)=\"([^\"]*)\"");
    std::vector<std::string> command;
    int seen = 0;
    for (auto m = std::sregex_iterator(text.begin(), text.end(), attribute);
         m != std::sregex_iterator(); ++m) {
        std::vector<std::string> given = words((*m)[2].str());
        SCOPED_TRACE((*m)[0].str());
        ASSERT_FALSE(given.empty());
        for (size_t i = 0; i < given.size(); ++i) {
            ASSERT_EQ(given[i].rfind("-", 0), 0u) << given[i] << " is no option";
            const std::string name = given[i].substr(given[i].rfind("--", 0) == 0 ? 2 : 1);
            const ModuleOptionValue value = moduleOptionValue(name.c_str());
            ASSERT_NE(value, ModuleOptionValue::Unknown) << given[i];
            ++seen;
            if (value == ModuleOptionValue::Required) {
                ASSERT_LT(i + 1, given.size()) << given[i] << " without its value";
                ++i;
                if (given[i] == "%")
                    given[i] = "100000";  // the slider's far end
            }
        }
        command.insert(command.end(), given.begin(), given.end());
    }
    EXPECT_EQ(seen, 4) << "--root, --delay, --fps, --wireframe";

    std::vector<const char*> argv;
    for (const std::string& w : command)
        argv.push_back(w.c_str());
    const ModuleOptions options =
        parseModuleOptions(static_cast<int>(argv.size()), argv.data(), nullptr);
    EXPECT_EQ(options.action, ModuleAction::Run) << options.error;
    EXPECT_EQ(options.target, HostTarget::RootWindow);
    EXPECT_EQ(options.frameDelay, 100000);
    EXPECT_TRUE(options.showFrameRate);
    EXPECT_TRUE(options.wireframe);
}

}  // namespace
