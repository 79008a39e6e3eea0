// Stand-in for the interface scale until the window code that owns it is in the tree.
#include "window.h"

float ui_scale = 1.0f;
