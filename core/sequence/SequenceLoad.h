#pragma once

#include "sequence/RgbFile.h"

// Where a sequence file's content goes when it is loaded: the window's variant buttons,
// header fields and grid, or tintaro-send's grid of texts. Each receiver holds the values
// within its own ranges, as the window's fields do.
class SequenceLoadTarget {
public:
    virtual ~SequenceLoadTarget() = default;
    // Selecting the variant the file names decides MaxSteps before anything else is read.
    virtual void selectVariant(ModuleVariant variant) = 0;
    virtual void setCount(int value) = 0;
    virtual void setSpeed(int value) = 0;
    virtual void setTsEnd(int value) = 0;
    virtual void setRepeat(int value) = 0;
    // How many steps are read: MaxSteps as the variant left it.
    virtual int stepCount() const = 0;
    // Step `index` into grid row index + 1: its tick and level texts; the m:s.t cell empties.
    virtual void setStep(int index, const RgbFileStep& step) = 0;
    // The steps stand in the grid: the time column refresh and the check follow.
    virtual void stepsLoaded() = 0;
};

// The load of a ".rgb" file's content, the same for every front end: the variant first,
// then Count, Speed, TS_End and Repeat in this order, then MaxSteps steps, then the check.
void applySequenceFile(const RgbFileData& data, SequenceLoadTarget& target);
