#pragma once
// The checks every window test makes: a window or dialog, as shown, has no control overlapping a
// sibling or sticking out of its parent, no text cut off, and no label that would read its text as
// rich text; in each of the six languages. Screenshots go to build/screenshots/ for a person to look at.
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace vpk::test {

// The six languages, by the names the language menu and the "lang" setting use.
std::vector<std::string> LanguageNames();
// A short name for file names: "English" → "en", "espanol" → "es", "custom" → "custom".
std::string LanguageTag(const std::string& language);

// Every fault of the window as it is shown now, one line each; empty when it is sound.
//  - "A overlaps B": two visible named controls of one parent share pixels the user sees (a window
//    may cut a panel wider than itself: what lies beyond its edge is not seen);
//  - "A outside P": a visible named control sticks out of its parent (a control, not the window);
//  - "cut off: A: text": a label, button, check box, radio button or group title whose text does not
//    fit, or a menu of a menu bar pushed out of sight;
//  - "rich text: A": a label that is not plain text and was not allowed rich text (ui/controls.h).
std::vector<std::string> WindowFaults(QWidget& window);

// Saves what the window shows as build/screenshots/<name>.png and answers the file's path.
QString SaveScreenshot(QWidget& window, const std::string& name);

// The one call of a window test: for each language, show(language) makes and shows the window in it
// (the pointer stays valid until the next call of show); the window must have no fault and is saved
// as <name>-<tag>.png. A fault fails the test with the language and the screenshot named.
void CheckInEveryLanguage(const std::string& name,
                          const std::function<QWidget*(const std::string& language)>& show);

}  // namespace vpk::test
