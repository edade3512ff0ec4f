#pragma once

class Station;
struct SlotRoute;

// The aerosol monitor and the air sampler follow the stack-flow alarm. The GELMA probe counts
// the cycles of its alarm (FlowAlarmCycles, 0..5); when the alarm begins the monitor closes
// its measurement with an archive record and restarts at a sampling flow taken from the stack
// flow, and the sampler starts; an idle monitor is restarted; the sampler is stopped with a
// record of its volume once the alarm has passed. Probes served by another station are left
// to that station.
void AutomateDevices(Station& station, int slot, const SlotRoute& route);

// The monitor's sampling flow during a stack-flow alarm: 6 % of the stack flow less 50,
// within 0..250.
int AlarmFlowSetpoint(double stackFlow);
