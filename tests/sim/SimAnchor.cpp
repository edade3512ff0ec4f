namespace zolt_sim_anchor { int anchor = 0; }
