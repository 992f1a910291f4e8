// Damaged key scripts for kes-tool sim: each is read whole or refused with the line and the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "sim/simulator.h"
#include "tests/mutations.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string written(const sim::KeyScript& script) {
    std::string out;
    for (const auto& [tick, keys] : script.presses) {
        out += std::to_string(tick);
        for (auto key : keys) out += " " + std::string(sim::keyName(key));
        out += '\n';
    }
    return out;
}

void checkScript(const std::string& text) {
    std::string error;
    const auto script = sim::parseKeyScript(text, error);
    if (!script) {
        // "line N: ..." with N one of the text's lines.
        ASSERT_EQ(error.rfind("line ", 0), 0u) << error;
        const long line = std::strtol(error.c_str() + 5, nullptr, 10);
        EXPECT_GE(line, 1);
        EXPECT_LE(line, std::count(text.begin(), text.end(), '\n') + 1) << error;
        EXPECT_NE(error.find(": "), std::string::npos);
        return;
    }
    // What was accepted is a script that writes out and reads back the same.
    for (const auto& [tick, keys] : script->presses) {
        EXPECT_FALSE(keys.empty()) << tick;
        for (auto key : keys) EXPECT_NE(sim::keyName(key), "?");
    }
    std::string again;
    const auto reread = sim::parseKeyScript(written(*script), again);
    ASSERT_TRUE(reread) << again;
    EXPECT_EQ(reread->presses, script->presses);
}

}  // namespace

TEST(KeyScriptRobustness, DamagedScriptsAreReadWholeOrRefusedWithTheLine) {
    const std::vector<std::string> scripts = {
        readFile(KES_SOURCE_DIR "/tests/game/data/walk.keys"),
        "# every key\r\n0 up down\tleft  right\r\n\r\n4294967295 space return f1\n  # indented note\n12 up\n12 up\n",
    };
    kestest::Mutator mutator(40);
    for (const auto& good : scripts) {
        ASSERT_FALSE(good.empty());
        std::string error;
        ASSERT_TRUE(sim::parseKeyScript(good, error)) << error;
        for (std::size_t n = 0; n <= good.size(); ++n) checkScript(good.substr(0, n));
        for (int trial = 0; trial < 3000; ++trial) checkScript(mutator.damage(good));
    }
}

TEST(KeyScriptRobustness, TickNumbersAtTheirLimits) {
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"4294967295 up", true},
        {"4294967296 up", false},
        {"9999999999 up", false},
        {"0000000001 up", true},
        {"-1 up", false},
        {"+1 up", false},
        {"1", false},
        {"1 UP", false},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(sim::parseKeyScript(c.text, error).has_value(), c.accepted) << c.text << ": " << error;
    }
    // A zero byte does not end the script early: the damaged word is refused.
    std::string error;
    EXPECT_FALSE(sim::parseKeyScript(std::string_view("1 up\0down", 9), error));
    EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
}
