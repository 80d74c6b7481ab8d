/*
 * Loads the ORVA9 module, pairs its parameters with the rows of the plug-in's own table, and
 * drives it block by block. load() makes the instance and fills the parameter list that
 * findParam() and setParam() work from. Program changes and edits arrive only while the message
 * loop runs, so settle() follows them, in loadProgram() and again at the head of start(). start()
 * then prepares the plug-in and runs silence through process() before the caller sends real audio.
 */
#include "OrvaHost.h"
#include "processor/ParameterTable.h"

#include <cstdlib>

namespace orvarender
{
namespace
{
// A VST3 host never sees the plug-in's parameter IDs: the wrapper publishes
// each parameter under a number derived from its ID, which is how they are
// matched here.

juce::String vst3Id (const juce::String& id)
{
    // The mask clears the top bit, so a hash of -1 becomes 2147483647. The result must equal the
    // number the wrapper publishes, or load() finds no match.
    return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
}

/** A number as the panel would show it: "1.0000000" (the framework's text
    of a continuous range) becomes "1.0"; other texts stay as they are. */
juce::String panelNumber (const juce::String& text)
{
    // Whole numbers leave here as well; stripping zeros would turn "100" into "1".
    if (! text.containsOnly ("-0123456789.") || ! text.containsChar ('.'))
        return text;
    // "3.500" becomes "3.5", while "12.000" becomes "12." and gets one zero back.
    auto t = text.trimCharactersAtEnd ("0");
    return t.endsWithChar ('.') ? t + "0" : t;
}

// Accepts text only if all of it is one finite number: "3.5s" fails because strtod stops at the
// "s", and "inf" or "nan", which strtod does read, fail the last test.
bool parseNumber (const juce::String& text, double& value)
{
    const auto t = text.trim();
    if (t.isEmpty())
        return false;
    char* end = nullptr;
    value = std::strtod (t.toRawUTF8(), &end);
    return end != nullptr && *end == 0 && std::isfinite (value);
}
} // namespace

std::unique_ptr<OrvaHost> OrvaHost::load (const juce::File& bundlePath, double sampleRate, int blockSize,
                                          int inputChannels, juce::String& error)
{
    if (! bundlePath.exists())
    {
        error = "plug-in not found: " + bundlePath.getFullPathName();
        return {};
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath.getFullPathName());
    if (found.isEmpty())
    {
        error = "no VST3 plug-in in " + bundlePath.getFullPathName();
        return {};
    }

    // Points into found, which must therefore stay alive until the instance has been created.
    const juce::PluginDescription* orva = nullptr;
    for (auto* d : found)
        if (d->name == "ORVA9")
            orva = d;
    if (orva == nullptr)
    {
        error = bundlePath.getFullPathName() + " does not hold ORVA9";
        return {};
    }

    std::unique_ptr<OrvaHost> host (new OrvaHost());
    host->rate = sampleRate;
    host->block = blockSize;
    host->plugin = format.createInstanceFromDescription (*orva, sampleRate, blockSize, error);
    if (host->plugin == nullptr)
    {
        error = "cannot load " + bundlePath.getFullPathName() + ": " + error;
        return {};
    }

    // The layout is set while the instance is still unprepared; start() calls prepareToPlay()
    // later.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    if (! host->plugin->setBusesLayout (layout))
    {
        error = "the plug-in refuses " + juce::String (inputChannels) + " input channel(s)";
        return {};
    }

    for (auto* p : host->plugin->getParameters())
    {
        auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        if (withId == nullptr)
            continue;
        // Looks for the table row whose hashed ID matches. A parameter without a row is left out
        // of the list, so it can be neither shown nor set.
        for (const auto& row : orva::kParameters)
        {
            const auto* id = row.id;
            if (withId->getParameterID() != vst3Id (id))
                continue;
            HostedParam h;
            h.id = id;
            h.name = p->getName (128);
            h.unit = p->getLabel();
            // The texts at the two ends of the normalised range double as the limits that
            // setParam() checks against.
            h.minText = panelNumber (p->getText (0.0f, 128));
            h.maxText = panelNumber (p->getText (1.0f, 128));
            h.defaultText = panelNumber (p->getText (p->getDefaultValue(), 128));
            h.numeric = ! p->isDiscrete();
            h.param = p;
            host->hosted.add (h);
        }
    }

    // Every row of the table needs its parameter. A module with different IDs ends here, not later
    // with a parameter that cannot be found.
    if (host->hosted.size() != (int) orva::kNumParams)
    {
        error = "the plug-in at " + bundlePath.getFullPathName() + " does not show the parameters of ORVA9";
        return {};
    }
    return host;
}

juce::File OrvaHost::defaultBundle (const juce::File& fallback)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // The first folder that exists wins, so the order of the list is the order of preference. A
    // VST3 bundle is a directory, so a plain file of that name is passed over.
    for (const juce::String path : installedBundles)
    {
        const auto bundle = path.startsWith ("~/") ? home.getChildFile (path.substring (2)) : juce::File (path);
        if (bundle.isDirectory())
            return bundle;
    }

    return fallback;
}

OrvaHost::~OrvaHost()
{
    // plugin is null when load() gave up before it had an instance.
    if (plugin != nullptr)
        plugin->releaseResources();
}

// The pointer refers to an element of hosted and is valid only as long as this host; null means no
// match. Case is ignored.
const HostedParam* OrvaHost::findParam (const juce::String& idOrName) const
{
    for (const auto& h : hosted)
        if (h.id.equalsIgnoreCase (idOrName) || h.name.equalsIgnoreCase (idOrName))
            return &h;
    return nullptr;
}

juce::StringArray OrvaHost::programNames()
{
    juce::StringArray names;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        names.add (plugin->getProgramName (i));
    return names;
}

int OrvaHost::findProgram (const juce::String& key)
{
    const auto k = key.trim();
    const auto names = programNames();
    for (int i = 0; i < names.size(); ++i)
    {
        // The host name without its number: "03 HALL C1" gives "HALL C1".
        const auto bare = names[i].fromFirstOccurrenceOf (" ", false, false);
        if (names[i].equalsIgnoreCase (k) || bare.equalsIgnoreCase (k))
            return i;
    }
    // Tried only after all names have failed. Numbers count from 1, so "03" gives index 2, and "0"
    // or a number past the end gives -1.
    if (k.isNotEmpty() && k.containsOnly ("0123456789"))
    {
        const int number = k.getIntValue();
        if (number >= 1 && number <= names.size())
            return number - 1;
    }
    return -1;
}

void OrvaHost::loadProgram (int index)
{
    plugin->setCurrentProgram (index);
    // Waits here so that the program has arrived before later setParam() calls change parts of it.
    settle();
}

bool OrvaHost::setParam (const HostedParam& p, const juce::String& text, juce::String& error)
{
    if (p.numeric)
    {
        double v = 0.0;
        if (! parseNumber (text, v))
        {
            error = "bad value '" + text + "' for " + p.id + ": not a number";
            return false;
        }
        const double lo = p.minText.getDoubleValue(), hi = p.maxText.getDoubleValue();
        // Both limits are themselves allowed. A value outside is refused, not clamped, so a typing
        // error does not pass unnoticed.
        if (v < lo || v > hi)
        {
            error = "bad value '" + text + "' for " + p.id + ": the range is " + p.minText + " to " + p.maxText
                    + (p.unit.isNotEmpty() ? " " + p.unit : juce::String());
            return false;
        }
        // Passes the number back as text, "3.5" as "3.500000", so the plug-in's own conversion
        // finds the normalised value and no range mapping is repeated here.
        p.param->setValueNotifyingHost (p.param->getValueForText (juce::String (v, 6)));
        return true;
    }

    const int steps = p.param->getNumSteps();
    juce::StringArray texts;
    for (int i = 0; i < steps; ++i)
    {
        // Same spacing as in the parameter's list of steps: with three steps, index 1 is 0.5.
        const float norm = steps > 1 ? (float) i / (float) (steps - 1) : 0.0f;
        const auto t = p.param->getText (norm, 128);
        // Collected along the way, so that the error message can name the choices.
        texts.add (t);
        if (t.equalsIgnoreCase (text.trim()))
        {
            p.param->setValueNotifyingHost (norm);
            return true;
        }
    }
    error = "bad value '" + text + "' for " + p.id + ": use one of " + texts.joinIntoString (", ");
    return false;
}

void OrvaHost::settle()
{
    // The host side hands parameter edits to the plug-in's controller on a
    // 60 Hz timer; give it a few ticks, with room for a busy machine.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}

void OrvaHost::start (double prerollSeconds)
{
    // Edits made since the last wait must arrive before the plug-in is prepared.
    settle();
    plugin->prepareToPlay (rate, block);

    // An exact number of samples, whatever the block size: the modulators run
    // from the first block on, so their phase at the first sample that counts,
    // and with it the render, is the same for every block size.
    const auto preroll = (int) std::llround (prerollSeconds * rate);
    juce::AudioBuffer<float> silence (2, block);
    // At 48 kHz, 0.25 s is 12000 samples: 23 blocks of 512 and one of 224. The output is dropped.
    for (int done = 0; done < preroll; done += silence.getNumSamples())
    {
        silence.setSize (2, juce::jmin (block, preroll - done), false, false, true);
        silence.clear();
        process (silence);
    }
}

void OrvaHost::process (juce::AudioBuffer<float>& buffer)
{
    jassert (buffer.getNumChannels() >= 2);
    plugin->processBlock (buffer, midi);
    // The plug-in may leave events in the buffer; clearing it keeps them from going in with the
    // next block.
    midi.clear();
}

double OrvaHost::tailSeconds() const
{
    return plugin->getTailLengthSeconds();
}
} // namespace orvarender
