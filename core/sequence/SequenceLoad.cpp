/*
 * Drives a SequenceLoadTarget through one file load in a fixed order; the step count is clamped to
 * RgbFileSteps so data.steps is never indexed past its end.
 */
#include "sequence/SequenceLoad.h"

#include <algorithm>

void applySequenceFile(const RgbFileData& data, SequenceLoadTarget& target)
{
    target.selectVariant(moduleVariantFromFile(data.modul));
    target.setCount(data.count);
    target.setSpeed(data.speed);
    target.setTsEnd(data.tsEnd);
    target.setRepeat(data.repeat);
    const int steps = std::clamp(target.stepCount(), 0, RgbFileSteps);
    for (int i = 0; i < steps; ++i)
        target.setStep(i, data.steps[std::size_t(i)]);
    target.stepsLoaded();
}
