/*
 * Runs sounds through two backends, one that only records what would be heard and one on
 * SDL_mixer, and checks that callers see the same behaviour from both. A sound is loaded, becomes
 * usable on a later turn of the runtime, and then hands out channels that report their end through
 * a callback. Tests move time by hand with runtime.advance() and read the events back from the
 * log, so exact endings are checked on the recording backend, which follows that clock. The rest
 * covers lengths read from file headers, running without a sound device, and which asset paths are
 * accepted.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include "helpers.h"
#include "mp3.h"
#include "runtime/services/audio.h"
#include "runtime/services/sound_length.h"
#include "support/param_name.h"

using namespace svc_test;

namespace {

enum class Backend { Recording, Mixer };
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// enum. Failures then show a name instead of a number.
void PrintTo(Backend b, std::ostream* os) { *os << (b == Backend::Recording ? "Recording" : "Mixer"); }

class AudioTest : public ServicesTest {
  protected:
    // The driver is overwritten for every test, which also undoes the unusable one that a later
    // test sets. The two tones serve different needs: the short one can run out within a test, the
    // long one is still playing when a test stops it or changes its volume.
    void SetUp() override {
        // The mixer backend runs on the silent driver here too.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        writeWav(dir.path() / "sound" / "tone500.wav", 500);
        writeWav(dir.path() / "sound" / "tone5000.wav", 5000);
    }
    std::shared_ptr<rt::Audio> make(Backend b) {
        return b == Backend::Recording ? rt::makeRecordingAudio(dir.str()) : rt::makeMixerAudio(dir.str());
    }
    // Loads and waits for the load; asserts it succeeded.
    std::shared_ptr<rt::Sound> loaded(rt::Audio& audio, const std::string& url) {
        auto s = audio.load(url);
        runtime.runDue();
        // EXPECT rather than ASSERT, because the ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(s->loaded()) << url;
        return s;
    }
};

class BothBackends : public AudioTest, public ::testing::WithParamInterface<Backend> {};

TEST_P(BothBackends, LoadCompletesOnALaterTurnWithTheRealLength) {
    auto audio = make(GetParam());
    int calls = 0;
    bool result = false;
    auto s = audio->load("sound/tone500.wav");
    // The handler is attached after load() has returned and still has to be called, so a load may
    // not finish inside the call, not even for a small file on disk.
    s->onLoaded = [&](bool ok) {
        ++calls;
        result = ok;
    };
    EXPECT_FALSE(s->loaded());
    EXPECT_EQ(s->length(), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.of("sound", "op", "load").size(), 1u);
    runtime.runDue();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
    EXPECT_TRUE(s->loaded());
    EXPECT_FALSE(s->failed());
    EXPECT_NEAR(s->length(), 500, 0.5);
    EXPECT_EQ(s->onLoaded, nullptr);  // one-shot
}

// A refused path and an unreadable file must look the same to the caller: a sound object is still
// returned, the result arrives on a later turn, and exactly one failure is logged. The absolute
// path and the file URL name a file that was really written, so a missing file is not what makes
// them fail.
TEST_P(BothBackends, FailedLoads) {
    writeBytes(dir.path() / "sound" / "bad.wav", "RIFF\x10\0\0\0WAVEjunkjunkjunkjunk");
    writeBytes(dir.path() / "sound" / "bad.mp3", std::string(4000, '\x5a'));
    writeWav(dir.path() / "outside.wav", 100);
    const std::string cases[] = {
        "sound/missing.wav",  // missing
        "sound/bad.wav",      // not decodable
        "sound/bad.mp3",
        "sound",  // a folder
        "",
        "../outside.wav",  // refused paths
        "sound/../../outside.wav",
        (dir.path() / "outside.wav").string(),
        "file://" + (dir.path() / "outside.wav").string(),
        "http://example.com/a.mp3",
        "sound\\..\\..\\outside.wav",
    };
    auto audio = make(GetParam());
    for (const auto& url : cases) {
        SCOPED_TRACE(url);
        // Cleared for each path, so that the count of failures below belongs to this one alone.
        log.records.clear();
        std::optional<bool> result;
        auto s = audio->load(url);
        s->onLoaded = [&](bool ok) { result = ok; };
        EXPECT_FALSE(result.has_value());
        runtime.runDue();
        // An optional tells "called with false" from "never called": an empty one does not equal
        // false, so a missing callback fails here.
        EXPECT_EQ(result, false);
        EXPECT_TRUE(s->failed());
        EXPECT_FALSE(s->loaded());
        EXPECT_EQ(s->play(), nullptr);
        auto fails = log.of("sound", "op", "fail");
        ASSERT_EQ(fails.size(), 1u);
        EXPECT_EQ(fails[0].fields["url"], url);
        EXPECT_TRUE(fails[0].fields["error"].is_string());
    }
}

TEST_P(BothBackends, Mp3FilesDecode) {
    writeMp3(dir.path() / "sound" / "tone.mp3", 1000);
    auto audio = make(GetParam());
    auto s = loaded(*audio, "sound/tone.mp3");
    // Encoder delay and padding make it a little longer.
    EXPECT_NEAR(s->length(), 1000, 80);
}

TEST_P(BothBackends, VolumeAppliedAtOnce) {
    auto audio = make(GetParam());
    auto s = loaded(*audio, "sound/tone5000.wav");
    // The arguments are start, loops and volume. The starting volume belongs to the play event,
    // which is why only two volume events are expected further down.
    auto ch = s->play(0, 0, 0.8);
    ASSERT_NE(ch, nullptr);
    EXPECT_DOUBLE_EQ(ch->volume(), 0.8);
    ch->setVolume(0.25);
    EXPECT_DOUBLE_EQ(ch->volume(), 0.25);
    audio->setGlobalVolume(0.5);
    EXPECT_DOUBLE_EQ(audio->globalVolume(), 0.5);
    auto vols = log.of("sound", "op", "volume");
    ASSERT_EQ(vols.size(), 2u);
    EXPECT_EQ(vols[0].fields["volume"], 0.25);
    EXPECT_EQ(vols[0].fields["ch"], log.of("sound", "op", "play")[0].fields["ch"]);
    // The global volume belongs to no sound, so it is logged with an empty url and channel -1.
    EXPECT_EQ(vols[1].fields, (nlohmann::json{{"op", "volume"}, {"url", ""}, {"volume", 0.5}, {"ch", -1}}));
    ch->setVolume(7);  // clamped
    EXPECT_DOUBLE_EQ(ch->volume(), 1);
    if (GetParam() == Backend::Mixer) {
        // With the mixer, the logged channel number is SDL_mixer's own, so the real volume can be
        // asked for; passing -1 reads it without changing it. The channel reports its own volume,
        // but the mixer holds the product with the global one: 1 * 0.5 * 128 = 64.
        int mixCh = log.of("sound", "op", "play")[0].fields["ch"];
        EXPECT_EQ(Mix_Volume(mixCh, -1), MIX_MAX_VOLUME / 2);
        ch->setVolume(0.25);
        EXPECT_EQ(Mix_Volume(mixCh, -1), 16);  // 0.25 * 0.5 * 128
    }
    ch->stop();
}

TEST_P(BothBackends, StopDropsTheCompletion) {
    auto audio = make(GetParam());
    auto s = loaded(*audio, "sound/tone5000.wav");
    int completions = 0;
    auto ch = s->play();
    ch->onComplete = [&] { ++completions; };
    runtime.advance(100);
    EXPECT_TRUE(ch->playing());
    ch->stop();
    EXPECT_FALSE(ch->playing());
    // The position is frozen at the stop. The 10 seconds that follow are twice the length of the
    // sound, so a completion still pending would show up.
    double at = ch->position();
    runtime.advance(10000);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(ch->position(), at);
    EXPECT_TRUE(log.of("sound", "op", "complete").empty());
    EXPECT_EQ(log.of("sound", "op", "stop").size(), 1u);
    ch->stop();  // a second stop changes nothing
    EXPECT_EQ(log.of("sound", "op", "stop").size(), 1u);
}

TEST_P(BothBackends, ChannelNumbersAreReusedOnlyAfterTheChannelEnds) {
    auto audio = make(GetParam());
    auto s = loaded(*audio, "sound/tone5000.wav");
    auto a = s->play();
    auto b = s->play();
    auto plays = log.of("sound", "op", "play");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_NE(plays[0].fields["ch"], plays[1].fields["ch"]);
    // Only the first channel ends, while the second keeps its number. The next sound must then get
    // the first one's number again, not a number still in use.
    a->stop();
    runtime.advance(50);
    auto c = s->play();
    EXPECT_EQ(log.of("sound", "op", "play").back().fields["ch"], plays[0].fields["ch"]);
    b->stop();
    c->stop();
}

TEST_P(BothBackends, StartBeyondTheEndCompletesOnALaterTurn) {
    auto audio = make(GetParam());
    auto s = loaded(*audio, "sound/tone500.wav");
    int completions = 0;
    // Starting at 800 in a sound of 500 still gives a channel rather than null. Completing it
    // inside play() would be too early, since the caller can attach onComplete only once it has
    // the channel.
    auto ch = s->play(800);
    ASSERT_NE(ch, nullptr);
    ch->onComplete = [&] { ++completions; };
    EXPECT_EQ(completions, 0);
    runtime.advance(1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(ch->playing());
}

TEST_P(BothBackends, PlayBeforeTheLoadGivesNoChannel) {
    auto audio = make(GetParam());
    auto s = audio->load("sound/tone500.wav");
    EXPECT_EQ(s->play(), nullptr);
    // A refused play leaves no trace in the log either, so logged plays stand for channels that
    // were really handed out.
    EXPECT_TRUE(log.of("sound", "op", "play").empty());
}

TEST_P(BothBackends, ASoundDroppedBeforeItsLoadIsForgotten) {
    auto audio = make(GetParam());
    // The returned pointer is dropped at once, so the load finishes with no one left to tell. That
    // is not a failure and must not be logged as one.
    audio->load("sound/tone500.wav");  // nobody keeps it
    runtime.runDue();
    EXPECT_TRUE(log.of("sound", "op", "fail").empty());
}

INSTANTIATE_TEST_SUITE_P(Audio, BothBackends, ::testing::Values(Backend::Recording, Backend::Mixer),
                         test_support::ReadableName());

// The recording backend ends channels on the runtime clock.
TEST_F(AudioTest, CompletionAfterTheRealLength) {
    struct Case {
        double start;
        int loops;
        double endsAt;
    };
    const Case cases[] = {{0, 0, 500}, {200, 0, 300}, {0, 1, 1000}, {100, 2, 1200}, {499, 0, 1}};
    auto audio = make(Backend::Recording);
    auto s = loaded(*audio, "sound/tone500.wav");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " loops " << c.loops);
        log.records.clear();
        int completions = 0;
        auto ch = s->play(c.start, c.loops);
        ch->onComplete = [&] { ++completions; };
        // Stopping half a millisecond short and then adding it pins the end from both sides.
        runtime.advance(c.endsAt - 0.5);
        EXPECT_EQ(completions, 0);
        EXPECT_TRUE(ch->playing());
        runtime.advance(0.5);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(ch->playing());
        EXPECT_NEAR(ch->position(), 500, 0.5);
        auto done = log.of("sound", "op", "complete");
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].fields["url"], "sound/tone500.wav");
        // Much more time passes to show that the callback does not come a second time.
        runtime.advance(5000);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(AudioTest, EndlessLoopNeverCompletes) {
    auto audio = make(Backend::Recording);
    auto s = loaded(*audio, "sound/tone500.wav");
    bool completed = false;
    auto ch = s->play(100, rt::LOOP_FOREVER);
    ch->onComplete = [&] { completed = true; };
    EXPECT_EQ(log.of("sound", "op", "play")[0].fields["loops"], rt::LOOP_FOREVER);
    runtime.advance(250);
    EXPECT_NEAR(ch->position(), 350, 0.5);
    // The clock has now moved 1e7 + 650 in all. Each pass lasts 500 - 100 = 400, which divides 1e7
    // evenly, so 650 mod 400 = 250 remains, and adding the start gives 350. A single large step
    // also has to land there without drifting.
    runtime.advance(1e7 + 400);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(ch->playing());
    EXPECT_NEAR(ch->position(), 350, 0.5);  // 100 + (1e7 + 650) mod 400
    EXPECT_TRUE(log.of("sound", "op", "complete").empty());
}

TEST_F(AudioTest, AChannelNobodyHoldsPlaysToItsEnd) {
    auto audio = make(Backend::Recording);
    auto s = loaded(*audio, "sound/tone500.wav");
    // The returned channel is dropped at once, so something other than the caller has to keep it
    // alive until it completes.
    s->play();
    runtime.advance(600);
    EXPECT_EQ(log.of("sound", "op", "complete").size(), 1u);
}

TEST_F(AudioTest, ChannelsOutliveTheirBackendQuietly) {
    auto audio = make(Backend::Recording);
    auto s = loaded(*audio, "sound/tone500.wav");
    bool completed = false;
    auto ch = s->play();
    ch->onComplete = [&] { completed = true; };
    // The sound and the channel are still held here and are used after the backend is gone. Calls
    // on them must then do nothing: the channel counts as stopped, its completion never comes, and
    // play() gives null.
    audio.reset();
    runtime.advance(1000);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(ch->playing());
    ch->setVolume(0.5);
    ch->stop();
    EXPECT_EQ(s->play(), nullptr);
}

// The length read from the headers is the one the decoder gives, for every kind of file the
// headers tell.
TEST_F(AudioTest, HeaderLengthsMatchDecodedLengths) {
    writeMp3(dir.path() / "sound" / "a.mp3", 300);
    writeMp3(dir.path() / "sound" / "b.mp3", 1234);
    writeMp3(dir.path() / "sound" / "c.mp3", 4000);
    // Half the usual sample rate shows that the rate is taken from the header: read as 44100, this
    // file would seem to last 375 instead of 750.
    writeWav(dir.path() / "sound" / "slow.wav", 750, 22050);
    const char* urls[] = {"sound/a.mp3", "sound/b.mp3", "sound/c.mp3", "sound/tone500.wav", "sound/slow.wav"};
    auto decoding = make(Backend::Mixer);
    auto reading = make(Backend::Recording);
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        const double decoded = loaded(*decoding, url)->length();
        EXPECT_GT(decoded, 0);
        EXPECT_NEAR(loaded(*reading, url)->length(), decoded, 0.05);
        double ms = 0;
        std::string error;
        EXPECT_EQ(rt::soundFileLength((dir.path() / url).string(), ms, error), rt::SoundLength::Known);
        EXPECT_NEAR(ms, decoded, 0.05);
    }
}

// Three answers are told apart: Known with a length, Broken for a file that cannot be used, and
// Unknown for a kind whose headers do not give the length. Unknown is no error, so only Broken has
// to come with a message.
TEST_F(AudioTest, HeadersOfBrokenOrOtherFiles) {
    struct Case {
        std::string name, bytes;
        rt::SoundLength want;
    };
    const Case cases[] = {
        {"empty.mp3", "", rt::SoundLength::Broken},
        {"noise.mp3", std::string(5000, '\x5a'), rt::SoundLength::Broken},
        {"lone-sync.mp3", std::string("\xff\xfb\x90\x00", 4) + std::string(100, '\0'),
         rt::SoundLength::Broken},
        {"id3-only.mp3", std::string("ID3\x03\0\0\0\0\0\x10") + std::string(16, '\0'),
         rt::SoundLength::Broken},
        {"nodata.wav", std::string("RIFF\x10\0\0\0WAVEjunk\4\0\0\0junk", 24), rt::SoundLength::Broken},
        {"song.ogg", "OggS" + std::string(200, '\0'), rt::SoundLength::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir.path() / c.name, c.bytes);
        // Starting from -1 shows that the length is really set to 0, not just left alone.
        double ms = -1;
        std::string error;
        EXPECT_EQ(rt::soundFileLength((dir.path() / c.name).string(), ms, error), c.want);
        EXPECT_EQ(ms, 0);
        if (c.want == rt::SoundLength::Broken) {
            EXPECT_FALSE(error.empty());
        }
    }
    double ms = 0;
    std::string error;
    EXPECT_EQ(rt::soundFileLength((dir.path() / "missing.mp3").string(), ms, error), rt::SoundLength::Broken);
    EXPECT_EQ(rt::soundFileLength(dir.str(), ms, error), rt::SoundLength::Broken);  // a folder
}

// Headless runs open no audio device for MP3 and WAV files.
TEST_F(AudioTest, TheRecordingBackendOpensNoDevice) {
    // SDL's state is shared by the whole process, so an earlier test that left audio open would
    // make the check at the end meaningless.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    writeMp3(dir.path() / "sound" / "a.mp3", 400);
    auto audio = make(Backend::Recording);
    auto a = loaded(*audio, "sound/a.mp3");
    auto b = loaded(*audio, "sound/tone500.wav");
    a->play();
    b->play();
    // Long enough for both sounds: 500 for the tone, and 400 for the MP3 with its padding.
    runtime.advance(600);
    EXPECT_EQ(log.of("sound", "op", "complete").size(), 2u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// Without a sound device the window's backend says so once and goes on silent, every sound still
// loading and completing after its length.
TEST_F(AudioTest, WithoutADeviceSoundsAreSilentAndCompleteOnTime) {
    // SetUp has already chosen the dummy driver, so this must come after it and before the backend
    // is made. SDL knows no driver of this name, so no device can be opened.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    auto audio = make(Backend::Mixer);
    std::vector<std::shared_ptr<rt::Sound>> sounds;
    // Many loads, so that a message given for each sound instead of once would be counted below.
    // Odd entries are the short tone, which is why sounds[1] lasts 500.
    for (int i = 0; i < 12; ++i)
        sounds.push_back(loaded(*audio, i % 2 ? "sound/tone500.wav" : "sound/tone5000.wav"));
    const std::string err = testing::internal::GetCapturedStderr();
    // One newline means one line in total, so any other output on stderr fails the test as well.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("no sound device"), std::string::npos) << err;
    int notes = 0;
    for (const auto& r : log.of("trace"))
        if (r.fields.value("msg", "").find("no sound device") != std::string::npos) ++notes;
    EXPECT_EQ(notes, 1);
    EXPECT_TRUE(log.of("sound", "op", "fail").empty());
    int completions = 0;
    auto ch = sounds[1]->play();
    ch->onComplete = [&] { ++completions; };
    // 499 and then 1 more: the silent sound ends exactly at its length of 500, neither at once nor
    // late.
    runtime.advance(499);
    EXPECT_EQ(completions, 0);
    runtime.advance(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);  // nothing left open
}

// Dots are refused only as a whole segment, so "a..b.mp3" passes while "a/.." does not, although
// it never leaves the folder. Backslashes are refused anywhere. A colon is refused in the first
// segment, where it could mark a scheme or a drive, but is accepted after a slash, as in
// "sound/a:b.mp3". The entry with a zero byte needs its explicit length, or the string would end
// after "a" and be an ordinary name.
TEST(AssetPaths, OnlyPlainRelativePathsAreSafe) {
    struct Case {
        std::string url;
        bool safe;
    };
    const Case cases[] = {
        {"assets/sound/a.mp3", true},
        {"a.mp3", true},
        {"a..b.mp3", true},
        {"dir/..hidden/x", true},
        {"./a.mp3", true},
        {"", false},
        {"/etc/passwd", false},
        {"\\share\\x", false},
        {"..", false},
        {"../a.mp3", false},
        {"a/../../b", false},
        {"a/..", false},
        {"a\\..\\b", false},
        {"a\\b.mp3", false},
        {"C:/x.mp3", false},
        {"mailto:x", false},
        {"sound/a:b.mp3", true},
        {"http://host/a.mp3", false},
        {"file:///etc/passwd", false},
        {"app-storage://x", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::isSafeAssetPath(c.url), c.safe) << c.url;
}

}  // namespace
