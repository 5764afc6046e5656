#pragma once

// Registers the window classes of the program's core (lookup editors) by class name.
void RegisterEmsCoreForms();
