#pragma once

// Registers the window classes of exam management by class name.
void RegisterEmsExamForms();
