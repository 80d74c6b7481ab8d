#pragma once

// The panel inside a CLAP host's window (ClapGui.cpp).

#include "clap_wrapper/ClapInstance.h"

namespace orvaclap
{
class Editor
{
public:
    virtual ~Editor() = default;
};
} // namespace orvaclap
