// The PNG reader and writer under the short name kes-tool's commands use.
#pragma once

#include "platform/png/png_io.h"

namespace kestool {
namespace png = platform::png;
}
