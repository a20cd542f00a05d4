#pragma once

#include "Comb.h"
#include "OnePoleFilter.h"

namespace RuduzAvo::ReverbAlgo
{
// Comb whose fed-back sample passes a low-pass (the tail's highs die faster) and a high-pass
// (very low frequencies leave the loop).
template <int N>
class CombDampLoHi : public Comb<N>
{
public:
    OnePoleFilter lowPass { OnePoleFilter::Kind::lowPass, 7500.0 };
    OnePoleFilter highPass { OnePoleFilter::Kind::highPass, 20.0 };

    void init (double rate) override
    {
        lowPass.prepare (rate);
        highPass.prepare (rate);
        Comb<N>::init (rate);
    }

    void processFeedback (double& f) noexcept override
    {
        f = lowPass.process (f);
        f = highPass.process (f);
    }

    void clear() noexcept
    {
        this->clearMemory();
        lowPass.reset();
        highPass.reset();
    }
};
} // namespace RuduzAvo::ReverbAlgo
