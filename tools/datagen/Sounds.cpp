/*
 * Synthesizes the sound effects from code alone and writes them in the formats the table names.
 * WriteSounds walks AllSoundIds; for each id the table entry's builder fills a Design with tones,
 * Render mixes them into a SoundBuffer, and the buffer is converted and encoded. Builders only
 * describe a sound, through helpers such as Note, Sweep and Hiss, and nothing is computed until
 * Render. FormatOfSound and SoundPath give both the written files and the list from SoundFiles
 * their names, so the two agree.
 */
#include "tools/datagen/Sounds.h"

#include "tools/audiofiles/AudioFiles.h"
#include "tools/datagen/OggEncoding.h"
#include "tools/datagen/Output.h"
#include "tools/datagen/ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <functional>

// The sound effects, each designed for its moment in play: shots and swaps,
// pops that rise with the combo, knocks on the poles, the pick-up jingles of
// the bonus trails, explosions, the eye's mouth, and the jingles of a start,
// a win and a defeat.

namespace Kolvi::Datagen {

namespace {

// A sound being designed: the tones go into a buffer long enough for them.
class Design {
public:
    // One noise generator serves all tones of the sound; its seed comes from the id through
    // SeedOf.
    Design(int channels, uint32_t seed)
        : mChannels(channels)
        , mNoise(seed)
    {
    }
    void Add(const Tone& tone) { mTones.push_back(tone); }
    // Only one echo is kept, and a later call replaces the earlier one. It applies to the whole
    // sound, not to the tones added so far, since Render adds it after the mix.
    void Echo(float delay, float feedback, float mix) { mEcho = { delay, feedback, mix }; }

    // The length must be known before the buffer is made, so the tones are walked twice: once for
    // the latest end, once to mix. The echo has to follow the tones in order to repeat them, and
    // the level is set last, on the complete sound.
    SoundBuffer Render(float peak)
    {
        float length = 0.05f;
        for (const Tone& t : mTones)
            length = std::max(length, t.mStart + t.mLength);
        // Three delays are added for the echo to die away in. SOUND_GUIDE_TR has its last note
        // from 0.12 to 0.252 seconds, and with an echo delay of 0.09 the buffer becomes 0.522
        // seconds long.
        if (mEcho.mMix > 0)
            length += mEcho.mDelay * 3;
        // The cap of 2.9 seconds holds whatever the tones ask for. SOUND_DEFEAT comes near it: its
        // bass ends at 1.98, and three delays of 0.25 make 2.73.
        SoundBuffer buffer(kSoundRate, mChannels, std::min(length, 2.9f));
        for (const Tone& t : mTones)
            AddTone(buffer, t, mNoise);
        if (mEcho.mMix > 0)
            AddEcho(buffer, mEcho.mDelay, mEcho.mFeedback, mEcho.mMix);
        Finish(buffer, peak, true);
        return buffer;
    }

private:
    struct EchoSetting {
        // A mix of 0 means no echo, which is what a design gets when it never calls Echo.
        float mDelay = 0, mFeedback = 0, mMix = 0;
    };
    int mChannels;
    Noise mNoise;
    std::vector<Tone> mTones;
    EchoSetting mEcho;
};

// A tone of steady pitch, given as a MIDI number and turned into hertz here. Builders that want
// pan, cutoff, attack or vibrato set them on the returned tone before Add, because the design
// stores a copy.
Tone Note(float start, float length, float note, Osc osc, float volume, float curve = 1.5f)
{
    Tone t;
    t.mStart = start;
    t.mLength = length;
    t.mFrom = t.mTo = NoteHertz(note);
    t.mOsc = osc;
    t.mVolume = volume;
    t.mCurve = curve;
    return t;
}

// A tone gliding between two pitches; unlike Note it takes them in hertz, so a MIDI number passed
// here would be far too low.
Tone Sweep(float start, float length, float from, float to, Osc osc, float volume, float curve = 1.5f)
{
    Tone t;
    t.mStart = start;
    t.mLength = length;
    t.mFrom = from;
    t.mTo = to;
    t.mOsc = osc;
    t.mVolume = volume;
    t.mCurve = curve;
    return t;
}

// Noise whose colour moves with the filter cutoff, from cutoffFrom to cutoffTo. The pitch is held
// at 100 throughout, so the cutoff is the only thing that glides.
Tone Hiss(float start, float length, float cutoffFrom, float cutoffTo, float volume, float curve = 2.0f)
{
    Tone t = Sweep(start, length, 100, 100, Osc::NOISE, volume, curve);
    t.mCutoffFrom = cutoffFrom;
    t.mCutoffTo = cutoffTo;
    return t;
}

// A melody of notes (MIDI numbers), each step seconds after the last, with a
// bell-like octave above.
void Motif(Design& d, std::initializer_list<float> notes, float step, Osc osc, float volume, float bell = 0.3f)
{
    float t = 0;
    for (float note : notes) {
        // Each note lasts 2.2 steps and so rings on under the next two: with a step of 0.06 the
        // first ends at 0.132, just after the third has begun at 0.12.
        d.Add(Note(t, step * 2.2f, note, osc, volume));
        // Twelve semitones up is the octave. The bell is shorter than its note and takes a share
        // of its volume: 0.45 times 0.3 gives 0.135 in a pick-up jingle.
        if (bell > 0)
            d.Add(Note(t, step * 1.4f, note + 12, Osc::SINE, volume * bell, 2.5f));
        t += step;
    }
}

// The pick-up jingles of the bonus trails share a bright chime and differ by
// their notes and timbre.
void Pickup(Design& d, std::initializer_list<float> notes, Osc osc, float step = 0.06f)
{
    d.Add(Sweep(0, 0.05f, 2400, 3600, Osc::SINE, 0.25f, 2.0f));
    Motif(d, notes, step, osc, 0.45f);
    d.Echo(0.09f, 0.3f, 0.35f);
}

// A drop in pitch with a short click of noise on top, and a brighter layer 10 milliseconds later.
// A pitch of 560 falls from 1008 to 392 hertz, the upper layer from 1512 to 672.
void Pop(Design& d, float pitch)
{
    d.Add(Sweep(0, 0.11f, pitch * 1.8f, pitch * 0.7f, Osc::SINE, 0.8f, 2.5f));
    d.Add(Hiss(0, 0.04f, 6000, 1500, 0.35f));
    d.Add(Sweep(0.01f, 0.08f, pitch * 2.7f, pitch * 1.2f, Osc::TRIANGLE, 0.25f, 3.0f));
}

// A combo: the pop and a rising run, longer and higher for every level.
void Combo(Design& d, int level)
{
    Pop(d, 500.0f + 80 * level);
    const float base = 72.0f + 2 * level;
    // Level 1 plays three notes, 74, 77 and 80, after a pop at 580 hertz. Level 4 plays six, and
    // as the step is four semitones from level 3 on, they climb from 80 to 100. The run starts at
    // 0.05 seconds, so the pop is heard first.
    for (int k = 0; k <= level + 1; ++k) {
        d.Add(Note(0.05f + k * 0.055f, 0.16f, base + k * (level >= 3 ? 4.0f : 3.0f), Osc::TRIANGLE, 0.4f));
        // A faint sine above each note of the run, 19 semitones over the first one, which is an
        // octave and a fifth.
        d.Add(Note(0.05f + k * 0.055f, 0.1f, base + k * 3.0f + 19, Osc::SINE, 0.12f, 2.5f));
    }
    d.Echo(0.08f, 0.25f, 0.25f);
}

// A knock on wood (the poles) or on a vorn.
void Knock(Design& d, float pitch, float body)
{
    // All three layers start together. The second lies at about 2.7 times the pitch, not a whole
    // multiple, which makes it sound struck and not sung; body sets how bright the noise is. A
    // pitch of 210 glides from 273 to 210 hertz.
    d.Add(Sweep(0, 0.09f, pitch * 1.3f, pitch, Osc::TRIANGLE, 0.8f, 3.0f));
    d.Add(Sweep(0, 0.05f, pitch * 2.76f, pitch * 2.6f, Osc::SINE, 0.3f, 3.0f));
    d.Add(Hiss(0, 0.025f, body, body * 0.5f, 0.5f, 3.0f));
}

void Explosion(Design& d, float length, float low)
{
    Tone boom = Hiss(0, length, 4000, 150, 0.9f, 1.6f);
    boom.mAttack = 0.002f;
    boom.mPan = -0.3f;
    d.Add(boom);
    // The same tone is added again on the other side, which works because Add stored a copy. Being
    // a tenth shorter, it lets the tail lean to the left.
    boom.mPan = 0.3f;
    boom.mLength *= 0.9f;
    d.Add(boom);
    // The deep part falls two octaves: with low at 70 it goes from 140 to 35 hertz.
    d.Add(Sweep(0, length * 0.8f, low * 2, low * 0.5f, Osc::SINE, 0.9f, 1.2f));
    for (int k = 0; k < 6; ++k) { // debris
        // The spacing follows the length, so the debris stays within the blast: for 1.1 seconds
        // the six cracks start from 0.05 to 0.545, on alternating sides.
        Tone crack = Hiss(0.05f + k * length * 0.09f, 0.05f, 3000, 800, 0.25f, 2.0f);
        crack.mPan = (k % 2 == 0 ? -0.6f : 0.6f);
        d.Add(crack);
    }
}

using Builder = std::function<void(Design&)>;

// One row of the table. The builder receives an empty Design that already has the row's channel
// count, and adds to it.
struct SoundDesign {
    const char* mId;
    SoundFormat mFormat;
    int mChannels;
    Builder mBuild;
};

const std::vector<SoundDesign>& Designs()
{
    using F = SoundFormat;
    // Built on the first call and kept from then on, so pointers to its entries stay valid.
    // Entries are found by id and their order means nothing, but an id of AllSoundIds without an
    // entry here makes WriteSounds fail.
    static const std::vector<SoundDesign> designs = {
        { "SOUND_START_GAME", F::OGG, 2, [](Design& d) {
             const float notes[] = { 60, 64, 67, 72, 76, 79, 84 };
             for (int k = 0; k < 7; ++k) {
                 Tone t = Note(k * 0.09f, 0.9f, notes[k], Osc::TRIANGLE, 0.35f, 1.2f);
                 // The pan travels with the run, from -0.7 for the first note to 0.68 for the
                 // seventh.
                 t.mPan = -0.7f + 0.23f * k;
                 d.Add(t);
             }
             for (float n : { 60.0f, 64.0f, 67.0f, 72.0f }) {
                 // The chord enters at 0.63, seven steps of 0.09, exactly where an eighth note of
                 // the run would come. Its cutoff closes from 3000 to 600, so it darkens as it
                 // fades.
                 Tone pad = Note(0.63f, 1.0f, n, Osc::SAW, 0.18f, 1.0f);
                 pad.mAttack = 0.05f;
                 pad.mCutoffFrom = 3000;
                 pad.mCutoffTo = 600;
                 d.Add(pad);
             }
             d.Echo(0.18f, 0.35f, 0.4f);
         } },
        { "SOUND_BACK_TR", F::OGG, 1, [](Design& d) { Pickup(d, { 79, 76, 72, 67 }, Osc::SQUARE); } },
        { "SOUND_BLACK_KAPUT", F::OGG, 1, [](Design& d) {
             // A falling thud and a burst of noise start together; five short crackles follow
             // between 0.08 and 0.36 seconds.
             d.Add(Sweep(0, 0.5f, 160, 45, Osc::SINE, 0.9f, 1.5f));
             d.Add(Hiss(0, 0.35f, 2500, 200, 0.5f));
             for (int k = 0; k < 5; ++k)
                 d.Add(Hiss(0.08f + k * 0.06f, 0.04f, 5000, 2000, 0.2f));
         } },
        { "SOUND_BOMB", F::OGG, 2, [](Design& d) { Explosion(d, 1.1f, 70); } },
        { "SOUND_BOMB_TR", F::OGG, 1, [](Design& d) {
             d.Add(Hiss(0, 0.25f, 7000, 5000, 0.3f, 0.5f)); // the fuse
             Pickup(d, { 67, 67, 74 }, Osc::PULSE, 0.08f);
         } },
        { "SOUND_BRULIK", F::OGG, 1, [](Design& d) { // a gem: a glassy chime
             // The notes 88, 93, 98 and 103 start 45 milliseconds apart but last 0.6 seconds, so
             // they pile up into a chord.
             for (int k = 0; k < 4; ++k)
                 d.Add(Note(k * 0.045f, 0.6f, 88.0f + k * 5, Osc::SINE, 0.35f, 2.0f));
             d.Add(Note(0, 0.5f, 100, Osc::SINE, 0.15f, 3.0f));
             d.Echo(0.11f, 0.3f, 0.3f);
         } },
        { "SOUND_BUTTON", F::WAV16, 1, [](Design& d) {
             d.Add(Sweep(0, 0.06f, 1400, 900, Osc::SINE, 0.7f, 3.0f));
             d.Add(Hiss(0, 0.012f, 9000, 4000, 0.4f));
         } },
        { "SOUND_CBOMB_TR", F::OGG, 1, [](Design& d) { Pickup(d, { 72, 76, 79, 83, 86 }, Osc::TRIANGLE, 0.045f); } },
        { "SOUND_CICI", F::AU_MULAW, 1, [](Design& d) { // a bird's chirp
             for (int k = 0; k < 3; ++k) {
                 // Each chirp lasts 0.07 seconds and the next begins after 0.12, which leaves a
                 // silence of 0.05 between them.
                 Tone chirp = Sweep(k * 0.12f, 0.07f, 2600, 4200, Osc::SINE, 0.6f, 1.0f);
                 chirp.mVibratoDepth = 1.0f;
                 chirp.mVibratoRate = 40;
                 d.Add(chirp);
             }
         } },
        { "SOUND_CLOSE_MUND", F::OGG, 1, [](Design& d) { // a creak down, then a snap
             Tone creak = Sweep(0, 0.3f, 260, 120, Osc::SAW, 0.5f, 0.8f);
             // Equal cutoffs hold the filter still, so only the pitch and the fast vibrato move.
             creak.mCutoffFrom = creak.mCutoffTo = 1200;
             creak.mVibratoDepth = 0.8f;
             creak.mVibratoRate = 28;
             d.Add(creak);
             // Knock places its tones at time 0, so it sounds along with the start of the creak.
             // The late snap is the sweep after it, which starts 20 milliseconds before the creak
             // ends.
             Knock(d, 140, 1500);
             d.Add(Sweep(0.28f, 0.1f, 180, 90, Osc::TRIANGLE, 0.7f, 3.0f));
         } },
        { "SOUND_DBOMB", F::OGG, 1, [](Design& d) { // a drunk bomb's hiccup and wobble
             Tone wobble = Sweep(0, 0.6f, 220, 110, Osc::SQUARE, 0.3f, 1.0f);
             wobble.mVibratoDepth = 3.0f;
             wobble.mVibratoRate = 7;
             wobble.mCutoffFrom = 2000;
             wobble.mCutoffTo = 500;
             d.Add(wobble);
             // The blast also starts at 0 and is shorter than the wobble, which is left sounding
             // alone at the end.
             Explosion(d, 0.5f, 90);
         } },
        { "SOUND_DBOMB_TR", F::OGG, 1, [](Design& d) { Pickup(d, { 62, 65, 61, 66 }, Osc::SAW, 0.07f); } },
        { "SOUND_DEFEAT", F::OGG, 2, [](Design& d) {
             const float notes[] = { 67, 66, 65, 64, 60 };
             for (int k = 0; k < 5; ++k) {
                 // The fifth note starts at 0.88 and is held for a full second with vibrato, while
                 // the others last 0.3. The bass note 36 enters at that same moment, two octaves
                 // below it.
                 Tone t = Note(k * 0.22f, k == 4 ? 1.0f : 0.3f, notes[k], Osc::SAW, 0.35f, 1.0f);
                 t.mCutoffFrom = 2200;
                 t.mCutoffTo = 700;
                 t.mVibratoDepth = k == 4 ? 0.4f : 0.0f;
                 t.mPan = k % 2 == 0 ? -0.3f : 0.3f;
                 d.Add(t);
             }
             d.Add(Note(0.88f, 1.1f, 36, Osc::TRIANGLE, 0.5f, 1.0f));
             d.Echo(0.25f, 0.3f, 0.3f);
         } },
        { "SOUND_FENIX", F::OGG, 1, [](Design& d) { // a fiery bird's swoop
             // Pitch and cutoff rise together, and the noise opens over the same 0.55 seconds, so
             // tone and hiss are heard as one movement.
             Tone swoop = Sweep(0, 0.55f, 900, 2400, Osc::SAW, 0.3f, 1.0f);
             swoop.mCutoffFrom = 1500;
             swoop.mCutoffTo = 5000;
             swoop.mVibratoDepth = 1.5f;
             swoop.mVibratoRate = 18;
             d.Add(swoop);
             d.Add(Hiss(0, 0.55f, 1200, 6000, 0.4f, 1.0f));
         } },
        { "SOUND_FENIX_TR", F::OGG, 1, [](Design& d) { Pickup(d, { 69, 72, 76, 81 }, Osc::SAW); } },
        { "SOUND_FULL_BAR", F::OGG, 2, [](Design& d) {
             // The rise lasts exactly until the chord enters at 0.6.
             Tone rise = Sweep(0, 0.6f, 300, 1200, Osc::SAW, 0.3f, 0.3f);
             rise.mCutoffFrom = 800;
             rise.mCutoffTo = 6000;
             d.Add(rise);
             for (float n : { 72.0f, 76.0f, 79.0f, 84.0f }) {
                 Tone t = Note(0.6f, 0.8f, n, Osc::TRIANGLE, 0.3f, 1.5f);
                 // The place follows from the pitch: 72 gives -0.75, 76 gives -0.25, 79 gives
                 // 0.125 and 84 gives 0.75, low notes left and high ones right.
                 t.mPan = (n - 78) / 8;
                 d.Add(t);
             }
             d.Echo(0.14f, 0.3f, 0.3f);
         } },
        { "SOUND_GUIDE_TR", F::OGG, 1, [](Design& d) { Pickup(d, { 76, 81, 88 }, Osc::SINE); } },
        { "SOUND_GUN_MOVE", F::WAV16, 1, [](Design& d) { // a ratchet
             // Clicks of 20 milliseconds every 30 leave short gaps, which the ear takes for teeth.
             for (int k = 0; k < 3; ++k)
                 d.Add(Hiss(k * 0.03f, 0.02f, 4000, 2500, 0.6f, 3.0f));
             d.Add(Sweep(0, 0.09f, 320, 360, Osc::PULSE, 0.15f, 2.0f));
         } },
        { "SOUND_INTER_0", F::WAV8, 1, [](Design& d) { Knock(d, 520, 5000); } },
        { "SOUND_INTER_1", F::WAV8, 1, [](Design& d) { Knock(d, 640, 6000); } },
        { "SOUND_INTER_2", F::WAV8, 1, [](Design& d) { Knock(d, 790, 7000); } },
        { "SOUND_NINJA", F::OGG, 1, [](Design& d) { // a throwing star's swish
             d.Add(Hiss(0, 0.3f, 1500, 9000, 0.7f, 1.0f));
             // Starts while the first hiss is still opening and closes again from 9000 to 2000, so
             // the swish seems to come and go.
             d.Add(Hiss(0.12f, 0.2f, 9000, 2000, 0.5f, 2.0f));
             d.Add(Sweep(0.25f, 0.06f, 3000, 2000, Osc::TRIANGLE, 0.4f, 3.0f));
         } },
        { "SOUND_NINJA_TR", F::OGG, 1, [](Design& d) { Pickup(d, { 71, 76, 71, 78 }, Osc::PULSE, 0.05f); } },
        { "SOUND_NON_SL", F::WAV16, 1, [](Design& d) { // a vorn joins a chain without a match
             d.Add(Sweep(0, 0.12f, 260, 180, Osc::SINE, 0.8f, 2.0f));
             d.Add(Hiss(0, 0.03f, 2000, 800, 0.3f));
         } },
        { "SOUND_OPEN_MUND", F::OGG, 1, [](Design& d) { // a creak up, then a gulp
             Tone creak = Sweep(0, 0.3f, 110, 260, Osc::SAW, 0.5f, 0.8f);
             creak.mCutoffFrom = creak.mCutoffTo = 1400;
             creak.mVibratoDepth = 0.8f;
             creak.mVibratoRate = 24;
             d.Add(creak);
             // The gulp begins 50 milliseconds before the creak ends, so there is no hole between
             // them.
             d.Add(Sweep(0.25f, 0.15f, 90, 200, Osc::SINE, 0.7f, 1.0f));
         } },
        { "SOUND_OUT_SCREEN", F::OGG, 1, [](Design& d) {
             d.Add(Sweep(0, 0.4f, 1800, 300, Osc::SINE, 0.6f, 1.0f));
             // A second voice slightly off the first, by 10 hertz at the start and 5 at the end,
             // beats against it and thickens the fall.
             Tone t = Sweep(0, 0.4f, 1810, 305, Osc::TRIANGLE, 0.2f, 1.0f);
             t.mVibratoDepth = 0.5f;
             d.Add(t);
         } },
        { "SOUND_PAUSE_TR", F::OGG, 1, [](Design& d) { Pickup(d, { 76, 76 }, Osc::SINE, 0.12f); } },
        { "SOUND_RAINBOW", F::OGG, 2, [](Design& d) {
             for (int k = 0; k < 6; ++k) {
                 // Each voice climbs two octaves, from 400 to 1600 hertz for the first and from
                 // 900 to 3600 for the sixth, while the pan goes from -1 to 1.
                 Tone t = Sweep(k * 0.05f, 0.6f, 400.0f * (1 + k * 0.25f), 1600.0f * (1 + k * 0.25f), Osc::SINE, 0.25f, 1.0f);
                 t.mPan = -1.0f + k * 0.4f;
                 d.Add(t);
             }
             d.Echo(0.1f, 0.4f, 0.4f);
         } },
        { "SOUND_RAINBOW_TR", F::OGG, 1, [](Design& d) { Pickup(d, { 72, 74, 76, 79, 81, 84 }, Osc::SINE, 0.04f); } },
        { "SOUND_RECOLOR_FENIX", F::OGG, 1, [](Design& d) {
             // Pitch and cutoff fall here, the reverse of SOUND_FENIX, while four sine notes from
             // 84 to 93 climb against them.
             Tone swoop = Sweep(0, 0.5f, 2000, 700, Osc::SQUARE, 0.25f, 1.0f);
             swoop.mCutoffFrom = 6000;
             swoop.mCutoffTo = 1500;
             swoop.mVibratoDepth = 2.0f;
             swoop.mVibratoRate = 12;
             d.Add(swoop);
             for (int k = 0; k < 4; ++k)
                 d.Add(Note(0.1f + k * 0.08f, 0.2f, 84.0f + 3 * k, Osc::SINE, 0.25f));
         } },
        { "SOUND_RECOLOR_FENIX_TR", F::OGG, 1, [](Design& d) { Pickup(d, { 81, 88, 81, 88 }, Osc::TRIANGLE, 0.05f); } },
        { "SOUND_ROCKETB_TR", F::OGG, 1, [](Design& d) { Pickup(d, { 62, 69, 74, 62 }, Osc::SQUARE, 0.07f); } },
        { "SOUND_ROCKET_TR", F::OGG, 1, [](Design& d) { Pickup(d, { 62, 69, 74 }, Osc::TRIANGLE, 0.07f); } },
        { "SOUND_SHOT", F::WAV16, 1, [](Design& d) {
             // Three layers at once: the falling square tone, a short burst of noise, and a low
             // thump from 140 to 60 hertz that gives it weight.
             d.Add(Sweep(0, 0.16f, 900, 180, Osc::SQUARE, 0.35f, 2.0f));
             d.Add(Hiss(0, 0.07f, 8000, 2000, 0.45f));
             d.Add(Sweep(0, 0.1f, 140, 60, Osc::SINE, 0.6f, 2.0f));
         } },
        { "SOUND_SL0_0", F::OGG, 1, [](Design& d) { Pop(d, 560); } },
        { "SOUND_SL0_1", F::OGG, 1, [](Design& d) { Pop(d, 680); } },
        { "SOUND_SL0_2", F::OGG, 1, [](Design& d) { Pop(d, 830); } },
        { "SOUND_SL1", F::OGG, 1, [](Design& d) { Combo(d, 1); } },
        { "SOUND_SL2", F::OGG, 1, [](Design& d) { Combo(d, 2); } },
        { "SOUND_SL3", F::OGG, 1, [](Design& d) { Combo(d, 3); } },
        { "SOUND_SL4", F::OGG, 1, [](Design& d) { Combo(d, 4); } },
        { "SOUND_SLIDE", F::OGG, 2, [](Design& d) { // the screens slide past
             // Slow attacks make the noise swell instead of strike. The right side starts 0.1
             // later and darkens while the left brightens, so the sound seems to cross over.
             Tone left = Hiss(0, 0.5f, 400, 3000, 0.6f, 1.0f);
             left.mAttack = 0.2f;
             left.mPan = -0.8f;
             d.Add(left);
             Tone right = Hiss(0.1f, 0.45f, 3000, 600, 0.6f, 1.0f);
             right.mAttack = 0.15f;
             right.mPan = 0.8f;
             d.Add(right);
         } },
        { "SOUND_SLOW_TR", F::OGG, 1, [](Design& d) { Pickup(d, { 79, 74, 67 }, Osc::SINE, 0.12f); } },
        { "SOUND_START", F::OGG, 2, [](Design& d) { // a level starts: a quick fanfare
             const float notes[] = { 67, 72, 76, 79 };
             for (int k = 0; k < 4; ++k) {
                 Tone t = Note(k * 0.1f, k == 3 ? 0.6f : 0.15f, notes[k], Osc::PULSE, 0.3f, 1.0f);
                 t.mCutoffFrom = t.mCutoffTo = 4000;
                 // The three short notes alternate between the sides and the held fourth stands in
                 // the middle. It starts at 0.3 together with the bass note 55, two octaves below.
                 t.mPan = k == 3 ? 0.0f : (k % 2 == 0 ? -0.5f : 0.5f);
                 d.Add(t);
             }
             d.Add(Note(0.3f, 0.6f, 55, Osc::TRIANGLE, 0.5f, 1.0f));
             d.Echo(0.15f, 0.3f, 0.3f);
         } },
        { "SOUND_STOLB_0", F::WAV8, 1, [](Design& d) { Knock(d, 210, 2500); } },
        { "SOUND_STOLB_1", F::WAV8, 1, [](Design& d) { Knock(d, 255, 3000); } },
        { "SOUND_STOLB_2", F::WAV8, 1, [](Design& d) { Knock(d, 310, 3500); } },
        { "SOUND_SWAP", F::WAV16, 1, [](Design& d) {
             d.Add(Sweep(0, 0.07f, 500, 800, Osc::TRIANGLE, 0.6f, 1.5f));
             // Starts as the first sweep ends and runs back from 800 to 500, so the two join into
             // one up-and-down turn.
             d.Add(Sweep(0.07f, 0.07f, 800, 500, Osc::TRIANGLE, 0.6f, 1.5f));
         } },
        { "SOUND_TRIPLE_ROCK_TR", F::OGG, 1, [](Design& d) { Pickup(d, { 62, 62, 62, 69 }, Osc::TRIANGLE, 0.05f); } },
        { "SOUND_UP_TR", F::OGG, 1, [](Design& d) { Pickup(d, { 60, 64, 67, 72 }, Osc::SQUARE, 0.06f); } },
        { "SOUND_WARNING", F::AU_MULAW, 1, [](Design& d) { // two alarm beeps
             for (int k = 0; k < 2; ++k) {
                 d.Add(Sweep(k * 0.22f, 0.15f, 980, 1100, Osc::SQUARE, 0.35f, 0.3f));
                 // One and a half times the main tone at both ends, 1470 over 980 and 1650 over
                 // 1100, so the beep stays a fifth while it rises.
                 d.Add(Sweep(k * 0.22f, 0.15f, 1470, 1650, Osc::SINE, 0.25f, 0.3f));
             }
         } },
        { "SOUND_WIN", F::OGG, 2, [](Design& d) {
             const float notes[] = { 60, 64, 67, 72, 67, 72, 76, 79 };
             for (int k = 0; k < 8; ++k) {
                 Tone t = Note(k * 0.12f, k == 7 ? 1.0f : 0.25f, notes[k], Osc::SQUARE, 0.25f, 1.2f);
                 t.mCutoffFrom = t.mCutoffTo = 3500;
                 t.mPan = -0.6f + 0.17f * k;
                 d.Add(t);
             }
             for (float n : { 48.0f, 55.0f, 60.0f, 64.0f })
                 d.Add(Note(0.84f, 1.2f, n, Osc::TRIANGLE, 0.25f, 1.0f));
             d.Echo(0.12f, 0.3f, 0.3f);
         } },
    };
    return designs;
}

// Returns null for an id that has no design; the callers turn that into a default format or an
// empty buffer.
const SoundDesign* FindDesign(const std::string& id)
{
    for (const SoundDesign& design : Designs())
        if (id == design.mId)
            return &design;
    return nullptr;
}

// The same id gives the same seed on every run, and different ids rarely share one. The unsigned
// arithmetic wraps by definition, and the cast keeps the result independent of whether char is
// signed.
uint32_t SeedOf(const std::string& id)
{
    uint32_t seed = 0x534E4400u;
    for (char c : id)
        seed = seed * 31u + static_cast<unsigned char>(c);
    return seed;
}

} // namespace

SoundFormat FormatOfSound(const std::string& id)
{
    const SoundDesign* design = FindDesign(id);
    // An unknown id counts as Ogg, so SoundFiles still names a file for it; SynthesizeSound is
    // where such an id shows, by an empty buffer.
    return design != nullptr ? design->mFormat : SoundFormat::OGG;
}

const char* SoundExtension(SoundFormat format)
{
    switch (format) {
    case SoundFormat::WAV16:
    case SoundFormat::WAV8:
        return ".wav";
    case SoundFormat::AU_MULAW:
        return ".au";
    default:
        return ".ogg";
    }
}

SoundBuffer SynthesizeSound(const std::string& id)
{
    const SoundDesign* design = FindDesign(id);
    // The empty buffer is the sign for an unknown id, which WriteSounds turns into an error naming
    // it.
    if (design == nullptr)
        return {};
    Design d(design->mChannels, SeedOf(id));
    design->mBuild(d);
    // Lossy coding overshoots a little; its peaks stay below -1 dBFS.
    return d.Render(design->mFormat == SoundFormat::OGG ? 0.7f : 0.8f);
}

std::vector<std::string> SoundFiles()
{
    std::vector<std::string> files;
    for (const std::string& id : AllSoundIds())
        files.push_back(SoundPath(id) + SoundExtension(FormatOfSound(id)));
    return files;
}

// Stops at the first sound that cannot be made, encoded or written, and reports it through the
// tree.
bool WriteSounds(OutputTree& out)
{
    for (const std::string& id : AllSoundIds()) {
        const SoundBuffer sound = SynthesizeSound(id);
        if (sound.mSamples.empty())
            return out.Fail(id + ": no sound is made for this id");
        const SoundFormat format = FormatOfSound(id);
        const std::string path = SoundPath(id) + SoundExtension(format);
        AudioFiles::PcmAudio audio;
        audio.mChannels = sound.mChannels;
        audio.mRate = static_cast<uint32_t>(sound.mRate);
        std::vector<uint8_t> bytes;
        std::string encoded;
        switch (format) {
        case SoundFormat::WAV16:
            audio.mBytes = AudioFiles::SampleBytes(ToInt16(sound));
            bytes = AudioFiles::WavFile(audio);
            break;
        case SoundFormat::WAV8:
            // The sample width is set in this case alone; the 16-bit cases keep the default of
            // PcmAudio.
            audio.mBits = 8;
            audio.mBytes = ToUnsigned8(sound);
            bytes = AudioFiles::WavFile(audio);
            break;
        case SoundFormat::AU_MULAW:
            // The AU writer takes the mu-law bytes directly, so audio serves here only for its
            // rate and channel count.
            bytes = AudioFiles::AuFile(AudioFiles::AU_MULAW, audio.mRate, static_cast<uint32_t>(audio.mChannels),
                ToMuLaw(sound));
            break;
        case SoundFormat::OGG: {
            audio.mBytes = AudioFiles::SampleBytes(ToInt16(sound));
            std::string error;
            if (!EncodeOgg(audio, encoded, error))
                return out.Fail(path + ": " + error);
            break;
        }
        }
        // The Ogg encoder fills a string and the other writers a byte vector, so the vector is
        // copied into a string to share one call.
        if (!out.WriteBytes(path, format == SoundFormat::OGG ? encoded : std::string(bytes.begin(), bytes.end())))
            return false;
        // The game reads a WAV before an Ogg before an AU: a file left in
        // another format by an older data set would hide this one.
        for (const char* other : { ".wav", ".ogg", ".au" })
            if (other != std::string(SoundExtension(format)))
                out.RemoveStale(SoundPath(id) + other);
    }
    return true;
}

} // namespace Kolvi::Datagen
