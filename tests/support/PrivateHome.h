#pragma once

// Gives a test process its own empty HOME, so that nothing it runs can read
// or write the real user's configuration (the stores file lives under it).

#include <cstdlib>
#include <filesystem>
#include <string>

namespace orvatest
{
class PrivateHome
{
public:
    PrivateHome()
    {
        namespace fs = std::filesystem;
        auto templ = (fs::temp_directory_path() / "orva9-test-XXXXXX").string();
        if (mkdtemp (templ.data()) == nullptr)
            std::abort();
        path = templ;
        fs::create_directories (fs::path (path) / ".config");
        setenv ("HOME", path.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
    }

    ~PrivateHome()
    {
        std::error_code ec;
        std::filesystem::remove_all (path, ec);
    }

    std::string path;
};
} // namespace orvatest
