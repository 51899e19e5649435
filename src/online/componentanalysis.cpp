/*
 * Hands out the analysis object of each companion component: the one its registered factory makes,
 * or, while no factory is set, a fallback that appends the section through the error-log library.
 * Registrations live in file-level variables, and a later one replaces the earlier.
 */
#include "online/componentanalysis.h"

#include "errlog/krondel.h"

namespace {

// Appends the component's section as the component itself does.
class StandInAnalysis : public ComponentAnalysis
{
public:
    explicit StandInAnalysis(QString product) : m_product(std::move(product)) {}
    void KomponentAnalyse() override { clsKrondel().Analyser(m_product); }

private:
    QString m_product;
};

ComponentAnalyses::Factory s_pimbrel;
ComponentAnalyses::Factory s_halvane;
ComponentAnalyses::Factory s_brenvik;

// An empty std::function tests false, which is how a component without a registration is
// recognised.
std::unique_ptr<ComponentAnalysis> make(const ComponentAnalyses::Factory &f, const char *product)
{
    if (f)
        return f();
    return std::make_unique<StandInAnalysis>(QString::fromLatin1(product));
}

} // namespace

namespace ComponentAnalyses {

void setPimbrel(Factory factory)
{
    s_pimbrel = std::move(factory);
}
void setHalvane(Factory factory)
{
    s_halvane = std::move(factory);
}
void setBrenvik(Factory factory)
{
    s_brenvik = std::move(factory);
}

std::unique_ptr<ComponentAnalysis> pimbrel()
{
    return make(s_pimbrel, "Pimbrel");
}
std::unique_ptr<ComponentAnalysis> halvane()
{
    return make(s_halvane, "Halvane");
}
std::unique_ptr<ComponentAnalysis> brenvik()
{
    return make(s_brenvik, "Brenvik");
}

} // namespace ComponentAnalyses
