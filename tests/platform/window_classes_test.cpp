// The window class registry: a name once, unregistered by its own instance.
#include <gtest/gtest.h>

#include "platform/window.h"
#include "support/window_class.h"

TEST(WindowClasses, ANameIsRegisteredOnceAndUnregisteredByItsInstance)
{
    const WindowClass windowClass = testWindowClass("registry test");
    ASSERT_TRUE(registerWindowClass(windowClass));
    EXPECT_FALSE(registerWindowClass(windowClass)) << "the name is taken";
    // The refusal must also leave the class registered, or the unregistering by its own instance
    // on the next line would fail.
    EXPECT_FALSE(unregisterWindowClass("registry test", nullptr)) << "another instance";
    EXPECT_TRUE(unregisterWindowClass("registry test", moduleHandle()));
    EXPECT_FALSE(unregisterWindowClass("registry test", moduleHandle())) << "already gone";

    // The name is free again by now, so only the null procedure can be the reason for the refusal.
    WindowClass noProcedure = windowClass;
    noProcedure.procedure = nullptr;
    EXPECT_FALSE(registerWindowClass(noProcedure));
}
