// The program's entry point: the application shell runs the program.
#include "app_shell/program.h"

int main(int argc, char** argv) { return velmor::shell::run_program(argc, argv, VELMOR_DATA_DIR); }
