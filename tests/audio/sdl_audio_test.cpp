// Placeholder until the integration tests land.
#include <gtest/gtest.h>
