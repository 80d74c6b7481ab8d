/*
 * Builds the editor's popup menu, carries out the chosen item and reports most outcomes in the
 * notice laid over the panel. Item ids join the two halves: a percentage size is listed as
 * sizeItemBase plus its percentage, and menuChosen finds the size again by computing the list
 * anew. The menu and the file choosers answer later, so their callbacks hold a SafePointer and do
 * nothing once the editor is gone. Sounds travel as text through the system clipboard, the stores
 * as files through the processor's panel.
 */
#include "editor/OrvaEditor.h"

#include "processor/SoundText.h"

namespace
{
constexpr int sizePercents[] = { 50, 75, 100, 125, 150 };
} // namespace

std::vector<std::pair<int, OrvaEditor::Size>> OrvaEditor::menuSizes (std::optional<juce::Rectangle<int>> workArea)
{
    std::vector<std::pair<int, Size>> sizes;
    for (const auto percent : sizePercents)
    {
        const auto s = (float) percent / 100.0f;
        const Size size { s, juce::roundToInt ((float) baseWidth * s), juce::roundToInt ((float) baseHeight * s) };
        // Both ends are inclusive. A size outside the limits is left out rather than clamped, so a
        // listed percentage keeps its true dimensions; the list can come out empty.
        const bool inLimits = size.width >= 900 && size.height >= 164 && size.width <= 3813 && size.height <= 696;
        if (inLimits && fitsWorkArea (size.width, size.height, workArea))
            sizes.emplace_back (percent, size);
    }
    return sizes;
}

juce::PopupMenu OrvaEditor::makePanelMenu()
{
    juce::PopupMenu sizes;
    // The last argument is the tick. It compares widths only, so an editor whose width matches no
    // listed size shows no tick at all.
    for (const auto& [percent, size] : menuSizes (workAreaFor (*this)))
        sizes.addItem (sizeItemBase + percent, juce::String (percent) + " %  (" + juce::String (size.width) + " x " + juce::String (size.height) + ")",
                       true, getWidth() == size.width);
    // The same call as in menuChosen, so the label names the size that will be set as long as the
    // work area stays the same.
    const auto fitting = chooseSize (0.0f, workAreaFor (*this));
    sizes.addItem (fittingSizeItem, "Fit the screen  (" + juce::String (fitting.width) + " x " + juce::String (fitting.height) + ")");

    juce::PopupMenu m;
    m.addSectionHeader ("ORVA9");
    m.addSubMenu ("Panel size", sizes);
    m.addSeparator();
    m.addItem (copySoundItem, "Copy sound");
    m.addItem (pasteSoundItem, "Paste sound");
    m.addSeparator();
    m.addItem (exportStoresItem, "Export stores...");
    m.addItem (importStoresItem, "Import stores...");
    m.addSeparator();
    m.addItem (shortcutsItem, "Keyboard shortcuts");
    m.addItem (manualItem, "Manual");
    return m;
}

void OrvaEditor::showPanelMenu()
{
    makePanelMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                                   [safe = juce::Component::SafePointer<OrvaEditor> (this)] (int item) {
                                       // JUCE reports 0 when the menu is closed without a choice;
                                       // the pointer is null if the editor was deleted while the
                                       // menu was open.
                                       if (safe != nullptr && item != 0)
                                           safe->menuChosen (item);
                                   });
}

void OrvaEditor::menuChosen (int item)
{
    // Tested before the range below, so this item is handled wherever its id lies relative to
    // sizeItemBase.
    if (item == fittingSizeItem)
    {
        const auto s = chooseSize (0.0f, workAreaFor (*this));
        setSize (s.width, s.height);
        return;
    }
    // Any other id above sizeItemBase ends here and never reaches the switch, so the command ids
    // must not lie above it.
    if (item > sizeItemBase)
    {
        // The list is computed again for the present work area. If the chosen percentage no longer
        // fits, nothing matches and the size stays. The percentages differ, so at most one entry
        // matches.
        for (const auto& [percent, size] : menuSizes (workAreaFor (*this)))
            if (item == sizeItemBase + percent)
                setSize (size.width, size.height);
        return;
    }

    switch (item)
    {
        case copySoundItem:
            copySound();
            // copySound shows no notice of its own, whereas pasteSound reports both success and
            // failure itself.
            showNotice ("The sound is on the clipboard.");
            break;

        case pasteSoundItem:
            pasteSound (juce::SystemClipboard::getTextFromClipboard());
            break;

        case exportStoresItem:
            // launchAsync returns at once, so the chooser is kept in a member to outlive this
            // call. Assigning a new one destroys the one before.
            chooser = std::make_unique<juce::FileChooser> ("Export the nine stores",
                                                           juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                                               .getChildFile ("ORVA9 stores.xml"),
                                                           "*.xml");
            chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::warnAboutOverwriting,
                                  [safe = juce::Component::SafePointer<OrvaEditor> (this)] (const juce::FileChooser& fc) {
                                      // A cancelled chooser yields an empty File, which must not
                                      // be taken for a destination.
                                      if (safe != nullptr && fc.getResult() != juce::File())
                                          safe->exportStoresTo (fc.getResult());
                                  });
            break;

        case importStoresItem:
            chooser = std::make_unique<juce::FileChooser> ("Import stores",
                                                           juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                           "*.xml");
            chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                  [safe = juce::Component::SafePointer<OrvaEditor> (this)] (const juce::FileChooser& fc) {
                                      if (safe != nullptr && fc.getResult() != juce::File())
                                          safe->importStoresFrom (fc.getResult());
                                  });
            break;

        case shortcutsItem:
            showShortcuts();
            break;

        case manualItem:
            openManual();
            break;

        default:
            break;
    }
}

juce::String OrvaEditor::copySound()
{
    const auto text = orva::sound::toText (proc);
    juce::SystemClipboard::copyTextToClipboard (text);
    return text;
}

// The text is parsed completely before anything is applied, so text that is refused leaves the
// processor untouched and returns false, with the parser's reason in the notice.
bool OrvaEditor::pasteSound (const juce::String& text)
{
    juce::String whyNot;
    const auto sound = orva::sound::fromText (text, whyNot);
    if (! sound.has_value())
    {
        showNotice ("Nothing pasted: the clipboard holds no ORVA9 sound (" + whyNot + ").");
        return false;
    }
    orva::sound::apply (proc, *sound);
    // Program numbers count from 0 inside and from 1 on screen: program 0 is announced as 1, while
    // programRow takes the number unchanged.
    showNotice ("Pasted: program " + juce::String (sound->program + 1) + " " + orva::programRow (sound->program).name + ", edited.");
    return true;
}

void OrvaEditor::exportStoresTo (const juce::File& file)
{
    const auto result = proc.panel.exportStores (file);
    showNotice (result.wasOk() ? "The nine stores are in " + file.getFullPathName() + "."
                               : "The stores were not exported: " + result.getErrorMessage() + ".");
}

void OrvaEditor::importStoresFrom (const juce::File& file)
{
    const auto result = proc.panel.importStores (file);
    // The failure text promises unchanged stores, so importStores has to leave them alone whenever
    // it returns an error.
    showNotice (result.wasOk() ? "The stores of " + file.getFileName() + " are now the nine stores."
                               : "Nothing imported, the stores are as they were: " + result.getErrorMessage() + ".");
}

juce::StringArray OrvaEditor::shortcutLines()
{
    // The tab parts the key from its action and makes PanelNotice draw two columns. These are
    // plain strings, not derived from the key handling, so a changed key needs its line changed
    // here too.
    return { "0 to 9\tthe keypad's digits",
             "* or .\tthe * key: decimal point for the decay, minus for the filters",
             "# or Return\tthe # key: enter what you typed",
             "A, B\tthe A and B keys: echo A or B on the echo program",
             "C, D\tthe C and D keys (not used)",
             "Up, Down\tstep the selected value (the nudge buttons)",
             "Tab, Shift+Tab\tmove between the panel's controls",
             "Space\tpress the control that has the focus",
             "M, Shift+F10\tthe panel menu (also a right click)",
             "F1 or ?\tthis list",
             "Escape\tput this list away",
             "Drag a knob\tup or down; Shift for fine steps; or the wheel",
             "Double-click\ta level knob back to 7" };
}

void OrvaEditor::showShortcuts()
{
    // More than one line, so the notice starts no timer and the list stays until it is dismissed.
    notice.show (shortcutLines(), getLocalBounds());
}

void OrvaEditor::showNotice (const juce::String& text)
{
    // The text becomes a single array entry, which is what makes the notice go away by itself.
    notice.show (juce::StringArray (text), getLocalBounds());
}

juce::String OrvaEditor::noticeText() const
{
    // A dismissed notice keeps its old lines, so visibility decides whether they still count.
    return notice.isVisible() ? notice.shownLines().joinIntoString ("\n") : juce::String();
}
