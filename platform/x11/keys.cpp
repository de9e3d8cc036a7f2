/*
 * Translates X keysyms into Windows virtual-key codes. Letters, digits, keypad digits and F1 to
 * F24 are worked out by arithmetic, because both sides number them consecutively; the other keys
 * come from a table searched from its start. No state is kept between calls, and a keysym that
 * matches nothing gives 0.
 */
#include "platform/keys.h"

#include <X11/keysym.h>

namespace {

// One row of the table. Several keysyms may share a virtual key, as left and right Shift do, so
// the mapping cannot be run backwards.
struct KeyMapping {
    uint32_t keysym;
    uint8_t virtualKey;
};

// Keys that are neither letters, digits nor function keys.
constexpr KeyMapping kNamedKeys[] = {
    {XK_BackSpace, VK_BACK},     {XK_Tab, VK_TAB},           {XK_ISO_Left_Tab, VK_TAB},
    {XK_Return, VK_RETURN},      {XK_KP_Enter, VK_RETURN},   {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},      {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},         {XK_Alt_R, VK_MENU},        {XK_Meta_L, VK_MENU},
    {XK_Meta_R, VK_MENU},        {XK_ISO_Level3_Shift, VK_MENU},
    {XK_Pause, VK_PAUSE},        {XK_Caps_Lock, VK_CAPITAL}, {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},        {XK_Prior, VK_PRIOR},       {XK_Next, VK_NEXT},
    {XK_End, VK_END},            {XK_Home, VK_HOME},         {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},              {XK_Right, VK_RIGHT},       {XK_Down, VK_DOWN},
    {XK_Print, VK_SNAPSHOT},     {XK_Insert, VK_INSERT},     {XK_Delete, VK_DELETE},
    {XK_Super_L, VK_LWIN},       {XK_Super_R, VK_RWIN},      {XK_Menu, VK_APPS},
    {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},      {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL}, {XK_KP_Divide, VK_DIVIDE},  {XK_Num_Lock, VK_NUMLOCK},
    {XK_Scroll_Lock, VK_SCROLL},
    // Keypad keys without Num Lock act as the navigation keys.
    {XK_KP_Prior, VK_PRIOR},     {XK_KP_Next, VK_NEXT},      {XK_KP_End, VK_END},
    {XK_KP_Home, VK_HOME},       {XK_KP_Left, VK_LEFT},      {XK_KP_Up, VK_UP},
    {XK_KP_Right, VK_RIGHT},     {XK_KP_Down, VK_DOWN},      {XK_KP_Insert, VK_INSERT},
    {XK_KP_Delete, VK_DELETE},
    // Punctuation, at its US-layout positions.
    {XK_semicolon, VK_OEM_1},    {XK_equal, VK_OEM_PLUS},    {XK_comma, VK_OEM_COMMA},
    {XK_minus, VK_OEM_MINUS},    {XK_period, VK_OEM_PERIOD}, {XK_slash, VK_OEM_2},
    {XK_grave, VK_OEM_3},        {XK_bracketleft, VK_OEM_4}, {XK_backslash, VK_OEM_5},
    {XK_bracketright, VK_OEM_6}, {XK_apostrophe, VK_OEM_7},
};

}  // namespace

uint8_t virtualKeyForKeysym(uint32_t keysym)
{
    // Both cases of a letter give one code, that of the ASCII capital: XK_c is two past XK_a and
    // becomes 'C'.
    if (keysym >= XK_a && keysym <= XK_z)
        return static_cast<uint8_t>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z)
        return static_cast<uint8_t>(keysym);
    if (keysym >= XK_0 && keysym <= XK_9)
        return static_cast<uint8_t>(keysym);
    // Keypad digits keep codes apart from the main row's: XK_KP_7 gives VK_NUMPAD0 + 7, not '7'.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return static_cast<uint8_t>(VK_NUMPAD0 + (keysym - XK_KP_0));
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return static_cast<uint8_t>(VK_F1 + (keysym - XK_F1));
    for (const KeyMapping& mapping : kNamedKeys)
        if (mapping.keysym == keysym)
            return mapping.virtualKey;
    // No virtual key has the code 0, so it can stand for a keysym without a mapping.
    return 0;
}
