// The key definition screen.
#pragma once

void definekeys();
