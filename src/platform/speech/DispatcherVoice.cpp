/*
 * Queues texts as streams and feeds the first of them to the shared DispatcherService, one message
 * at a time. Speak appends a stream and posts a call to the event loop; sendFrom sends a chunk,
 * and onEvent, at that chunk's End, sends the next from where it stopped, until nothing is left
 * and endStream pops the stream. m_message is the number of the message in flight, or -1; events
 * with another number are dropped, so whoever gives a message up clears it first. Each stream's
 * reached is the offset that Resume goes on from.
 */
#include "DispatcherVoice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>

namespace {

// idOf builds ids with this prefix and isDispatcherToken tests for it, so both have to share it.
const QString kPrefix = QStringLiteral("spd:");

} // namespace

DispatcherVoice::DispatcherVoice(QObject *parent) : SpeechVoice(parent)
{
    // speech-dispatcher gone: its end of the socket closes, which only a
    // look at the socket shows.
    m_watch.setInterval(250);
    // Runs while streams are queued: Speak starts it, and endStream stops it with the last one. A
    // lost connection is noticed at the next tick, as long as the event loop turns.
    connect(&m_watch, &QTimer::timeout, this, &DispatcherVoice::checkConnection);
}

DispatcherVoice::~DispatcherVoice()
{
    // The service is shared, so a cancel goes out only when a message of this voice is in flight.
    if (m_message >= 0)
        DispatcherService::shared().cancel();
    DispatcherService::shared().forget(this);
}

bool DispatcherVoice::isDispatcherToken(const SpObjectToken &token)
{
    return token.Id().startsWith(kPrefix);
}

QString DispatcherVoice::descriptionOf(const DispatcherVoiceInfo &voice)
{
    return voice.name + QStringLiteral(" (") + voice.module + QLatin1Char(')');
}

// Voice "German" of module "espeak-ng" gets "spd:espeak-ng/German". Lookups build the id anew and
// compare it whole, so nothing here has to split it at the slash.
static QString idOf(const DispatcherVoiceInfo &voice)
{
    return kPrefix + voice.module + QLatin1Char('/') + voice.name;
}

QString DispatcherVoice::languageOf(const SpObjectToken &token)
{
    if (!isDispatcherToken(token))
        return QString();
    // Searches the list as it is now: a token whose voice is not listed, or not listed yet, gives
    // an empty string too.
    for (const DispatcherVoiceInfo &v : DispatcherService::shared().voices())
        if (idOf(v) == token.Id())
            return v.language;
    return QString();
}

bool DispatcherVoice::isReady() const
{
    return DispatcherService::shared().isSettled();
}

SpObjectTokens DispatcherVoice::GetVoices(const QString &, const QString &) const
{
    // None until listed: the list grows then (voicesChanged).
    QList<SpObjectToken> tokens;
    for (const DispatcherVoiceInfo &v : DispatcherService::shared().voices())
        tokens.append(SpObjectToken(idOf(v), descriptionOf(v)));
    return SpObjectTokens(tokens);
}

bool DispatcherVoice::setVoice(const SpObjectToken &voice)
{
    // An id that is not in the list leaves the former voice in place. The token is built from the
    // listed data, so its description does not depend on the one passed in.
    for (const DispatcherVoiceInfo &v : DispatcherService::shared().voices()) {
        if (idOf(v) == voice.Id()) {
            m_voice = v;
            m_voiceToken = SpObjectToken(idOf(v), descriptionOf(v));
            return true;
        }
    }
    return false;
}

bool DispatcherVoice::setRate(int rate)
{
    // Out of range is refused, not clamped. sendFrom reads the rate for each message, so a change
    // is heard from the next message on, also within a stream.
    if (rate < -10 || rate > 10)
        return false;
    m_rate = rate;
    return true;
}

bool DispatcherVoice::setVolume(int volume)
{
    if (volume < 0 || volume > 100)
        return false;
    m_volume = volume;
    return true;
}

DispatcherVoice::Marks &DispatcherVoice::marksOf(const QString &module)
{
    // What a module does is the same for every window.
    static QHash<QString, Marks> marks;
    // A module asked for the first time is inserted as Unknown, the enumerator with value zero.
    // The reference points into the hash and may dangle once another module is inserted, so don't
    // hold on to it.
    return marks[module];
}

int DispatcherVoice::Speak(const QString &text, qint32 flags)
{
    m_error.clear();
    // Purged streams get no EndStream. The message is stopped first, so that its late events can't
    // be taken for those of the stream queued next.
    if (flags & SVSFPurgeBeforeSpeak) {
        stopMessage();
        m_streams.clear();
        m_watch.stop();
    }
    // A purge without text is a plain stop: it uses up a number but queues nothing, and it works
    // without a voice or a connection.
    if (text.isEmpty() && (flags & SVSFPurgeBeforeSpeak))
        return m_nextStream++;
    if (m_voiceToken.isNull() || !DispatcherService::shared().ensureConnected()) {
        // Copied into the queued call below, because another Speak may clear m_error before that
        // call runs.
        m_error = QStringLiteral("speech-dispatcher ist nicht erreichbar; die Stimmen von espeak-ng lesen weiter.");
        // Said in a message: the reading does not begin.
        QMetaObject::invokeMethod(this, [this, why = m_error] { emit readingFailed(why); }, Qt::QueuedConnection);
        return -1;
    }
    if (flags & SVSFIsFilename) {
        m_error = QStringLiteral("Eine Stimme von speech-dispatcher spielt keine Stimmdatei ab.");
        return -1;
    }
    Stream stream;
    stream.number = m_nextStream++;
    stream.text = std::make_shared<DispatcherText>(text, flags);
    // A copy, so a later setVoice leaves streams already queued as they are.
    stream.voice = m_voice;
    m_streams.push_back(stream);
    m_watch.start();
    // Sent from the event loop, at once: every event of the stream, an end
    // at once included, comes after Speak has returned.
    QMetaObject::invokeMethod(this, [this] {
        // The state may have changed since Speak returned. After two Speak calls in a row the
        // first call here sends stream 1; the second finds m_message taken and leaves stream 2 to
        // sendFrom, after stream 1 ends. When paused, Resume does the sending.
        if (!m_paused && m_message < 0 && !m_streams.empty() && !m_streams.front().started)
            sendFrom(m_streams.front().reached);
    }, Qt::QueuedConnection);
    return stream.number;
}

void DispatcherVoice::sendFrom(qint32 from)
{
    while (!m_streams.empty()) {
        Stream &stream = m_streams.front();
        // Noted before anything is heard, so that a pause ahead of the first mark resumes at the
        // start of this chunk.
        stream.reached = from;
        const Marks marks = marksOf(stream.voice.module);
        // Until a module has shown whether it reports marks, one sentence
        // goes out with them: its end tells.
        const int chars = marks == Marks::Reported ? MessageChars : 0;
        m_withMarks = marks != Marks::None;
        m_sent = stream.text->message(from, chars, m_withMarks);
        if (m_sent.ssml.isEmpty()) {
            // An empty message means no text is left from here. endStream pops the stream, which
            // ends the life of the reference above; the loop takes the new front and starts it at
            // 0.
            endStream();
            from = 0;
            continue;
        }
        m_markSeen = false;
        m_message = DispatcherService::shared().speak(this, stream.voice, dispatcherRate(m_rate),
                                                      dispatcherVolume(m_volume), m_sent.ssml);
        if (m_message < 0)
            lose();
        return;
    }
}

void DispatcherVoice::endStream()
{
    // Copied and popped before the signals go out, so a slot already sees the queue without this
    // stream.
    const Stream stream = m_streams.front();
    m_streams.pop_front();
    // A stream that never began still has its events, in order.
    if (!stream.started)
        emit StartStream(stream.number, 0);
    emit EndStream(stream.number, 0);
    // Tested after the signals: a slot may have queued a new stream, which still needs the watch.
    if (m_streams.empty())
        m_watch.stop();
}

void DispatcherVoice::stopMessage()
{
    if (m_message < 0)
        return;
    // Cleared before the cancel, so that the Cancel event it brings no longer matches in onEvent.
    // Otherwise it would pass for another program's and end all queued streams.
    m_message = -1;
    DispatcherService::shared().cancel();
}

void DispatcherVoice::onEvent(const DispatcherEvent &event)
{
    if (event.message != m_message || m_streams.empty())
        return;
    Stream &stream = m_streams.front();
    switch (event.kind) {
    case DispatcherEvent::Begin: {
        // Each message of a stream has its own Begin, but StartStream goes out once.
        if (!stream.started) {
            stream.started = true;
            emit StartStream(stream.number, 0);
        }
        // Until a module has shown its marks, its first sentence is
        // highlighted whole: a module without them highlights nothing else.
        if (!m_withMarks || marksOf(stream.voice.module) == Marks::Unknown) {
            const DispatcherText::Span sentence = stream.text->sentenceAt(m_sent.start);
            emit Sentence(stream.number, 0, sentence.start, sentence.length);
            emit Word(stream.number, 0, sentence.start, sentence.length);
        }
        break;
    }
    case DispatcherEvent::Mark: {
        // A mark that names no word of this text is passed over and does not count as a sign that
        // the module reports marks.
        const int word = stream.text->wordOfMark(event.mark);
        if (word < 0)
            break;
        m_markSeen = true;
        const DispatcherText::Span span = stream.text->words().at(word);
        stream.reached = span.start;
        emit Word(stream.number, 0, span.start, span.length);
        break;
    }
    case DispatcherEvent::End: {
        m_message = -1;
        Marks &marks = marksOf(stream.voice.module);
        // Decided once for each module, by its first message with words to reach its end. A
        // message without words proves nothing and leaves it Unknown.
        if (marks == Marks::Unknown && m_sent.words > 0) {
            marks = m_markSeen ? Marks::Reported : Marks::None;
            if (marks == Marks::None)
                emit notice(QStringLiteral("Diese Stimme hebt Satz für Satz hervor"));
        }
        sendFrom(m_sent.end);
        break;
    }
    case DispatcherEvent::Cancel:
        // Not ours (ours are dropped with their number): another program's
        // speech took speech-dispatcher over, and the reading ends.
        m_message = -1;
        endStream();
        while (!m_streams.empty())
            endStream();
        break;
    }
}

bool DispatcherVoice::Pause()
{
    // Also holds without a stream: what Speak queues from now on waits for Resume.
    m_paused = true;
    stopMessage();
    return true;
}

bool DispatcherVoice::Resume()
{
    if (!m_paused)
        return true;
    m_paused = false;
    // Sends nothing when a message is already out. If Speak, Pause and Resume follow each other at
    // once, this sends the stream and the call posted by Speak then finds it under way.
    if (!m_streams.empty() && m_message < 0)
        sendFrom(m_streams.front().reached);
    return true;
}

int DispatcherVoice::Skip(const QString &type, int count)
{
    // -1 stands for a unit other than sentences, 0 for nothing to skip in; otherwise the count
    // comes from sentenceFrom.
    if (type.compare(QLatin1String("Sentence"), Qt::CaseInsensitive) != 0)
        return -1;
    if (m_streams.empty())
        return 0;
    Stream &stream = m_streams.front();
    int moved = 0;
    const qint32 to = stream.text->sentenceFrom(stream.reached, count, &moved);
    stopMessage();
    stream.reached = to;
    // A paused reading stays paused at the new place.
    if (!m_paused)
        sendFrom(to);
    return moved;
}

bool DispatcherVoice::WaitUntilDone(int msTimeout)
{
    QDeadlineTimer deadline(msTimeout < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(msTimeout));
    // Turns the event loop itself, as posted sends run from it and the queue could not empty
    // without them. A pause ends the wait too, with false if streams are left.
    while (!m_streams.empty() && !m_paused && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return m_streams.empty();
}

void DispatcherVoice::checkConnection()
{
    if (!m_streams.empty() && !DispatcherService::shared().isConnected())
        lose();
}

void DispatcherVoice::lose()
{
    m_message = -1;
    m_error = QStringLiteral("Die Verbindung zu speech-dispatcher ist abgebrochen; das Vorlesen ist beendet. "
                             "Die Stimmen von espeak-ng lesen weiter.");
    // A slot of EndStream may call Speak, which clears m_error, so the reason is kept here until
    // all streams are ended.
    const QString why = m_error;
    while (!m_streams.empty())
        endStream();
    emit readingFailed(why);
}
