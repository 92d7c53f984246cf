#!/usr/bin/env python3
"""Piper voices for Vorlesa: speaks the engine's requests with Piper's own
package (PiperVoice over ONNX Runtime, its embedded espeak-ng).

The engine starts it with the Python that has the package and talks to it
over stdin and stdout, in the machine's byte order:

  hello    b"PPH1" u32 ok, blob message          (once, when it is ready)
  request  b"PPR1" blob model, blob config, f64 length factor,
           u32 flags (1: pause after the end, 2: markup), blob text
  cancel   b"PPX1"                               (the request is not wanted)
  chunk    b"PPC1" u32 rate, u32 count, count i16 samples,
           u32 events, events x (u32 type, i32 position, i32 length, i64 sample)
  end      b"PPE1" u32 ok, blob message

A blob is a u32 length and as many bytes (UTF-8). Each sentence of a
request is one chunk, sent as soon as it is synthesized. Event type 0 is
a word: position counts code points of the request's text from 1, sample
counts from the start of the request; a model that gives no durations
has one word event for the whole text, at its start.
"""

import os
import re
import select
import struct
import sys

# The answers go to a descriptor of our own: whatever a library prints
# lands on stderr and cannot break the stream.
_OUT = os.fdopen(os.dup(1), "wb", buffering=0)
os.dup2(2, 1)
_IN = os.fdopen(os.dup(0), "rb", buffering=0)

WORD = re.compile(r"\w+(?:['’.\-]\w+)*")
SENTENCE = re.compile(r"[^.!?]*(?:[.!?]+[\"'”’»)]*|$)")
PUNCTUATION = set(".,;:!?¡¿—–-…\"'()«»“”„ ")
SENTENCE_PAUSE_SECONDS = 0.2
# Each sentence is scaled to this part of full scale (Piper's own scales
# to all of it): resampled for the output, full-scale speech would clip.
HEADROOM = 0.9
MAX_VOICES = 2


def read_exact(size):
    data = b""
    while len(data) < size:
        part = _IN.read(size - len(data))
        if not part:
            raise EOFError
        data += part
    return data


def read_u32():
    return struct.unpack("=I", read_exact(4))[0]


def read_blob():
    return read_exact(read_u32()).decode("utf-8", "replace")


def blob(text):
    data = text.encode("utf-8")
    return struct.pack("=I", len(data)) + data


def write(data):
    view = memoryview(data)
    while view:
        put = _OUT.write(view)
        view = view[put:]


def cancelled():
    """A cancel waiting on stdin (read and dropped), without blocking."""
    ready, _, _ = select.select([_IN], [], [], 0)
    if not ready:
        return False
    return read_exact(4) == b"PPX1"


def spoken_text(text, markup):
    """Markup's tags as blanks and its entities as their character
    followed by blanks: every position stays where it was."""
    if not markup:
        return text
    out = re.sub(r"<[^>]*>", lambda m: " " * len(m.group(0)), text)
    entities = {"amp": "&", "lt": "<", "gt": ">", "quot": '"', "apos": "'"}

    def entity(m):
        name = m.group(1)
        if name.startswith("#x"):
            char = chr(int(name[2:], 16))
        elif name.startswith("#"):
            char = chr(int(name[1:]))
        else:
            char = entities.get(name, " ")
        return char + " " * (len(m.group(0)) - 1)

    return re.sub(r"&(#x[0-9A-Fa-f]+|#[0-9]+|[A-Za-z]+);", entity, out)


def phoneme_words(phonemes):
    """The phoneme words of one sentence: index of each word's first
    phoneme; runs of punctuation alone are no word."""
    starts = []
    start = None
    has_sound = False
    for i, p in enumerate(phonemes + [" "]):
        if p == " ":
            if start is not None and has_sound:
                starts.append(start)
            start, has_sound = None, False
            continue
        if start is None:
            start = i
        if p not in PUNCTUATION:
            has_sound = True
    return starts


def sentence_spans(text, count):
    """The text's sentences, as many as espeak-ng found (count), else the
    whole text as one."""
    spans = [(m.start(), m.end()) for m in SENTENCE.finditer(text) if m.group().strip()]
    spans = [(start + len(text[start:end]) - len(text[start:end].lstrip()), end) for start, end in spans]
    if len(spans) != count:
        stripped = text.strip()
        spans = [(text.index(stripped), text.index(stripped) + len(stripped))] if stripped else []
    return spans


class Voices:
    def __init__(self):
        self.loaded = {}

    def get(self, model, config):
        key = (model, config)
        if key in self.loaded:
            voice = self.loaded.pop(key)
        else:
            while len(self.loaded) >= MAX_VOICES:
                self.loaded.pop(next(iter(self.loaded)))
            voice = load_voice(model, config)
        self.loaded[key] = voice
        return voice


def load_voice(model, config):
    """PiperVoice.load with the phonemes' durations as a second output and
    half the processors: on a busy desktop all of them make each sentence
    wait for the slowest, and the program's own work needs some."""
    import json

    import onnx
    import onnxruntime
    from piper import PiperVoice
    from piper.config import PiperConfig
    from piper.patch_voice_with_alignment import add_alignment_output

    with open(config, "r", encoding="utf-8") as config_file:
        piper_config = PiperConfig.from_dict(json.load(config_file))
    source = model
    try:
        graph = onnx.load(model)
        add_alignment_output(graph)
        source = graph.SerializeToString()
    except ValueError:
        pass   # no durations in this model, or given already: as it is
    options = onnxruntime.SessionOptions()
    options.intra_op_num_threads = max(1, min(8, (os.cpu_count() or 2) // 2))
    session = onnxruntime.InferenceSession(source, sess_options=options, providers=["CPUExecutionProvider"])
    return PiperVoice(session=session, config=piper_config)


def word_spans(voice, text):
    """Each word of the text with the phoneme word it begins at."""
    words = [(m.start(), m.end()) for m in WORD.finditer(text)]
    counts = []
    for start, end in words:
        count = 0
        for sentence in voice.phonemize(text[start:end]):
            count += len(phoneme_words(sentence))
        counts.append(count)
    return words, counts


def speak(voices, model, config, factor, flags, text):
    import numpy as np
    from piper import SynthesisConfig
    from piper.const import BOS, EOS, PAD

    voice = voices.get(model, config)
    spoken = spoken_text(text, flags & 2)
    sentences = [s for s in voice.phonemize(spoken) if s]
    words, counts = word_spans(voice, spoken)
    total = sum(len(phoneme_words(s)) for s in sentences)
    # The phoneme word each text word begins at. Where the words do not
    # speak as they do alone (numbers, abbreviations, symbols), their
    # counts are scaled to the phoneme words there are.
    scale = total / sum(counts) if sum(counts) else 0.0
    first_of = []
    at = 0
    for count in counts:
        first_of.append(min(max(0, total - 1), int(at * scale + 0.5)))
        at += count

    spans = sentence_spans(spoken, len(sentences))

    rate = voice.config.sample_rate
    length_scale = voice.config.length_scale * factor
    syn = SynthesisConfig(length_scale=length_scale)
    id_map = voice.config.phoneme_id_map
    pad = len(id_map.get(PAD, []))
    sample_base = 0
    word_base = 0
    next_word = 0
    for index, phonemes in enumerate(sentences):
        ids = voice.phonemes_to_ids(phonemes)
        result = voice.phoneme_ids_to_audio(ids, syn, include_alignments=True)
        audio, id_samples = result if isinstance(result, tuple) else (result, None)
        peak = float(np.max(np.abs(audio))) if audio.size else 0.0
        audio = audio / peak if peak > 1e-8 else np.zeros_like(audio)
        pcm = np.clip(audio * (32767.0 * HEADROOM), -32767, 32767).astype(np.int16)
        last = index == len(sentences) - 1
        if not last or flags & 1:
            silence = int(rate * SENTENCE_PAUSE_SECONDS * length_scale)
            pcm = np.concatenate([pcm, np.zeros(silence, dtype=np.int16)])

        starts = phoneme_words(phonemes)
        events = []
        if id_samples is not None and len(id_samples) == len(ids):
            # Samples before each phoneme: BOS and its pad, then each
            # known phoneme with its pad.
            before = []
            position = len(id_map.get(BOS, [])) + pad
            cumulative = int(np.sum(id_samples[:position]))
            for p in phonemes:
                before.append(cumulative)
                n = len(id_map.get(p, [])) + pad if p in id_map else 0
                cumulative += int(np.sum(id_samples[position:position + n]))
                position += n
            while next_word < len(words) and first_of[next_word] < word_base + len(starts):
                local = max(0, first_of[next_word] - word_base)
                start, end = words[next_word]
                events.append(struct.pack("=IiiQ", 0, start + 1, end - start,
                                          sample_base + min(before[starts[local]], len(pcm))))
                next_word += 1
        elif index < len(spans):
            # No durations from this model: each sentence is highlighted
            # whole while it is heard.
            start, end = spans[index]
            events.append(struct.pack("=IiiQ", 0, start + 1, end - start, sample_base))
        word_base += len(starts)

        write(b"PPC1" + struct.pack("=II", rate, len(pcm)) + pcm.tobytes()
              + struct.pack("=I", len(events)) + b"".join(events))
        sample_base += len(pcm)
        if not last and cancelled():
            return True, "cancelled"
    return True, ""


def main():
    try:
        import piper  # noqa: F401
        import onnx  # noqa: F401  (the in-memory patch that gives the durations)
    except Exception as error:  # the reason goes to the engine's log
        write(b"PPH1" + struct.pack("=I", 0) + blob(f"{type(error).__name__}: {error}"))
        return 1
    write(b"PPH1" + struct.pack("=I", 1) + blob(""))
    voices = Voices()
    while True:
        try:
            kind = read_exact(4)
        except EOFError:
            return 0
        if kind == b"PPX1":
            continue   # a cancel that came after its request had ended
        if kind != b"PPR1":
            return 2
        model = read_blob()
        config = read_blob()
        factor = struct.unpack("=d", read_exact(8))[0]
        flags = read_u32()
        text = read_blob()
        try:
            ok, message = speak(voices, model, config, factor, flags, text)
        except Exception as error:
            ok, message = False, f"{type(error).__name__}: {error}"
        write(b"PPE1" + struct.pack("=I", 1 if ok else 0) + blob(message))


if __name__ == "__main__":
    sys.exit(main())
