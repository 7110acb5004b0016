// The program's own start-up, run once per test process and shared by the
// tests of the running program (suites "Program..."); the suite
// "ProgramExit" ends it and runs last.
#ifndef TESTS_SHELL_RUNNING_PROGRAM_H
#define TESTS_SHELL_RUNNING_PROGRAM_H

class VRMFrame;

// Starts the program on the first call (terms accepted, the update server
// pointing at nothing) and returns its main window.
VRMFrame* RunningProgram();

#endif  // TESTS_SHELL_RUNNING_PROGRAM_H
