#pragma once

// Which step of the sentence cycle is counting down: the show step (a sentence is about to be shown and spoken) or
// the end step (the pause after it). Neither: the cycle stands.
struct CycleSteps
{
    bool showStep = false;
    bool endStep = false;
};
