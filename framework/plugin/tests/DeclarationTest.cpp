/*
 * Checks how a declaration's text is parsed into a name, a list of parameter kinds and a result
 * kind. One table pairs accepted texts with the parts they must give; a second list holds texts
 * that must come back with valid unset. Both call only Declaration::parse, so they load no
 * plug-in.
 */
#include "framework/plugin/Declaration.h"

#include <gtest/gtest.h>

using fw::plugin::Declaration;
using fw::plugin::Kind;

TEST(Declaration, ReadsNameParametersAndResult)
{
    struct Case {
        const char *text;
        const char *name;
        QList<Kind> parameters;
        Kind result;
    };
    // Keywords match in any case (As, as, AS). ByVal and default values leave no trace, a class
    // name as type gives Kind::Object, and a missing result gives Kind::None.
    const Case cases[] = {
        {"SendMessage(message As MemoryBlock) As Boolean", "SendMessage", {Kind::MemoryBlock}, Kind::Boolean},
        {"WaitForMessage(time as Integer = 1) As MemoryBlock", "WaitForMessage", {Kind::Integer}, Kind::MemoryBlock},
        {"Device(index as Integer) As VottleDevice", "Device", {Kind::Integer}, Kind::Object},
        {"MessageWiting() As Integer", "MessageWiting", {}, Kind::Integer},
        {"ScreenGrab(displayIndex as UInt32) as Picture", "ScreenGrab", {Kind::UInt32}, Kind::Picture},
        {"ScreenGrabCount() as UInt32", "ScreenGrabCount", {}, Kind::UInt32},
        {"Reset()", "Reset", {}, Kind::None},
        {"Mix(ByVal a AS string, b as Double = 2.5, c As Boolean)", "Mix",
         {Kind::String, Kind::Double, Kind::Boolean}, Kind::None},
        // a parameter named like the keyword still reads
        {"Has(as_ as Integer) As Boolean", "Has", {Kind::Integer}, Kind::Boolean},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Declaration d = Declaration::parse(QString::fromLatin1(c.text));
        // A failure here leaves the whole test, so the rows after it are not tried.
        ASSERT_TRUE(d.valid);
        EXPECT_EQ(d.name, QString::fromLatin1(c.name));
        EXPECT_EQ(d.parameters, c.parameters);
        EXPECT_EQ(d.result, c.result);
    }
}

TEST(Declaration, RejectsMalformedText)
{
    for (const char *text : {"", "NoParens", "(a as Integer)", "F(a Integer)", "F(a as Integer",
                             "F() Boolean", "F() As", "F(a as 1x) As Integer", "F G() As Integer"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Declaration::parse(QString::fromLatin1(text)).valid);
    }
}
