#pragma once

// How line events and notifications reach the callbacks of the serial port object. The port's
// members that do it (DispatchEvents, DispatchEvent, QueryLineErrors, the Do... notifications and
// the main-thread hook) are defined in ComPortDispatch.cpp; the monitor (ComThread) walks the
// same order when it dispatches a set event by event.

#include "serial/ComPortTypes.h"

// The fixed order in which the events of one received set are acted on.
inline constexpr TComEvent kComDispatchOrder[] = {
    evError, evRxChar, evTxEmpty, evBreak, evRing, evCTS, evDSR, evRxFlag, evRLSD, evRx80Full};
