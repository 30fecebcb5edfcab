/*
 * Checks the two lookups of the Linux keyboard layout: scan codes to key codes, and keysyms to the
 * character they type, with an empty string for keys that type none.
 */
#include "platform/linux/DesktopKeyboardLayout.h"

#include <gtest/gtest.h>

using namespace vantorel;

TEST(DesktopKeyboardLayout, ScanCodesAreXKeyCodesOfTheStandardPositions)
{
    const DesktopKeyboardLayout layout;
    EXPECT_EQ(layout.keyCode(33), 0x23u); // P
    EXPECT_EQ(layout.keyCode(9), 53u); // Escape
    // Scan codes 0, 7 and 37 all give no key code.
    EXPECT_FALSE(layout.keyCode(0)); // no scan code at all
    EXPECT_FALSE(layout.keyCode(7));
    EXPECT_FALSE(layout.keyCode(37)); // left Control
}

TEST(DesktopKeyboardLayout, KeysymsThatTypeACharacterGiveIt)
{
    const struct {
        quint32 keysym;
        const char* text;
    } rows[] = {
        { 0x61, "a" }, { 0x31, "1" }, { 0x26, "&" }, { 0xe9, "é" }, { 0xdf, "ß" },
        { 0x010003b1, "α" }, { 0x01000444, "ф" }, { 0x0101f600, "😀" },
        { 0xffbe, "" }, // F1
        { 0xff0d, "" }, // Return
        { 0xffe3, "" }, // Control_L
        { 0x7f, "" }, { 0x1f, "" }, { 0x01000000, "" }, { 0x01110000, "" },
    };
    // The keysym is printed in hex when a row fails.
    for (const auto& row : rows)
        EXPECT_EQ(DesktopKeyboardLayout::keysymText(row.keysym), QString::fromUtf8(row.text)) << std::hex << row.keysym;
}
