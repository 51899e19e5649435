#pragma once

#include <functional>
#include <memory>

// The analysis of one companion component for the bug report: each appends
// its section to "AnalyserFile.log" in the log folder.
class ComponentAnalysis
{
public:
    virtual ~ComponentAnalysis() = default;
    virtual void KomponentAnalyse() = 0;
};

// The disc-TOC library and the two look-up controls are reached through
// these (the program registers them at start); without a registration the
// component's section is appended through the error-log library under its
// product name.
namespace ComponentAnalyses {

using Factory = std::function<std::unique_ptr<ComponentAnalysis>()>;
void setPimbrel(Factory factory);
void setHalvane(Factory factory);
void setBrenvik(Factory factory);

std::unique_ptr<ComponentAnalysis> pimbrel();
std::unique_ptr<ComponentAnalysis> halvane();
std::unique_ptr<ComponentAnalysis> brenvik();

} // namespace ComponentAnalyses
