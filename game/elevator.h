// The elevator: pushes a random row in from the bottom of the well.
#pragma once

void autolift();
