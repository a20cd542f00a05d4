/*
 * Gives the hall's engine its fixed tuning at construction: different delays for the left and
 * right banks, the low damping frequency and the size limit.
 */
#include "ReverbHall.h"

ReverbHall::ReverbHall()
{
    struct StageDelays
    {
        double allPassA, allPassB, delay;
    };
    // Base delays in ms at scale 1, per stage index, for the left and the right bank.
    static constexpr StageDelays left[4] = { { 13.3, 23.1, 49.7 }, { 17.7, 31.3, 53.3 }, { 21.9, 33.1, 63.3 }, { 27.1, 37.3, 71.3 } };
    static constexpr StageDelays right[4] = { { 15.1, 21.9, 51.3 }, { 19.9, 29.1, 57.3 }, { 23.7, 31.7, 67.3 }, { 29.9, 33.7, 73.7 } };

    for (size_t i = 0; i < 4; ++i)
    {
        // Spreads the stages a quarter period apart, at 0, 0.25, 0.5 and 0.75 of it, alike on both
        // sides.
        const double offset = 0.25 * (double) i * engine.leftStages[i].allPassA.lfo.period;
        engine.leftStages[i].configure (left[i].allPassA, left[i].allPassB, left[i].delay, offset);
        engine.rightStages[i].configure (right[i].allPassA, right[i].allPassB, right[i].delay, offset);
    }
    engine.setDampLo (20.0);
    engine.setRoomSizeLimit ((double) maxSizePercent);
}
