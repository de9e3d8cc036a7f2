// X keysyms mapped to the virtual keys the saver's window procedure reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <ios>

#include "platform/keys.h"

TEST(VirtualKeys, KeysymsMapToWin32Codes)
{
    struct Case {
        uint32_t keysym;
        uint8_t virtualKey;
    };
    // Keysym values as X numbers them.
    const Case cases[] = {
        {0xff1b, VK_ESCAPE}, {0xff09, VK_TAB},   {0xff0d, VK_RETURN}, {0x0020, VK_SPACE},
        {0x0061, 'A'},       {0x007a, 'Z'},      {0x0041, 'A'},       {0x0030, '0'},
        {0x0039, '9'},       {0xff51, VK_LEFT},  {0xff52, VK_UP},     {0xff53, VK_RIGHT},
        {0xff54, VK_DOWN},   {0xffbe, VK_F1},    {0xffc9, 0x7B},      {0xffb5, VK_NUMPAD0 + 5},
        {0xffe1, VK_SHIFT},  {0xffe9, VK_MENU},  {0x002c, VK_OEM_COMMA},
        {0x1008ff13, 0},  // a multimedia key with no virtual key
    };
    for (const Case& c : cases)
        EXPECT_EQ(virtualKeyForKeysym(c.keysym), c.virtualKey) << std::hex << c.keysym;
}
