#pragma once

// Qt's own texts (the colour chooser, a text box's context menu, the standard buttons) in Simplified Chinese,
// from Qt's translations where they are installed. Returns false when none were found: those texts stay English.
bool installQtChineseTexts();
