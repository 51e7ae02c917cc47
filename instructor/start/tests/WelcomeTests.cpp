#include <gtest/gtest.h>
TEST(Welcome, Builds) {}
