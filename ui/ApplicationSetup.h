#pragma once

// The program's name, desktop entry and icon, as the program and its title check both set them.
// No display name: Qt would append it to the title of every window but the main one.
void setUpApplication();
