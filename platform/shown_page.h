// What the drawing layer asks of the run: the display behind the pages.
// Only platform/ includes this.
#pragma once

// Headless: always true. Window: opens the window (false: no display).
bool abrepantalla();
void cierrapantalla();

// The shown picture may have changed (drawing on the shown page, a page flip).
void pantallacambiada();

// Presents the shown page now (window); no game time passes.
void presentapase();
