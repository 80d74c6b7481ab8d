#pragma once

#include <filesystem>
#include <string>

namespace orvatest
{
/** The private HOME folder of this test process. */
std::string testHome();

/** Where the processor's stores file lands under the private HOME. */
std::filesystem::path storesFilePath();
} // namespace orvatest
