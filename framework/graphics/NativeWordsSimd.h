// The filtered stretch's native words, a vector at a time, written once over
// the operations of Sse2Ops.h and Avx2Ops.h: built for each by including this
// file with KOLVI_NATIVE_TARGET (the function attribute) and Ops defined,
// inside a namespace of the including file's own.
//
// Onto a clear pixel a filtered pixel of alpha a > 0 keeps a and gives each
// channel c * 255 / 256, which is c - 1 for c > 0; the native word
// premultiplies each channel by (a + 1) / 256 and cuts it to the display's
// width. The pixels after the last whole vector are the caller's.

using V = typename Ops::V;

KOLVI_NATIVE_TARGET inline V NarrowChannel(V p, int position, uint32_t mask, int bits, int shift)
{
    V c = Ops::And(Ops::ShiftRight32(p, position), Ops::Set32(0xFF));
    if (bits < 8)
        c = Ops::ShiftRight32(c, 8 - bits);
    return Ops::And(Ops::ShiftLeft32(c, shift), Ops::Set32(mask));
}

// Answers how many pixels it wrote: the whole vectors of count.
KOLVI_NATIVE_TARGET inline int NativeWordsOf(
    const uint32_t* filtered, uint32_t* words, int count, const NativeDisplay& display)
{
    constexpr int kLanes = static_cast<int>(sizeof(V) / 4);
    const V zero = Ops::Zero();
    const bool eightBits = FilteredStretch::Detail::IsEightBitChannels(display);
    int j = 0;
    for (; j + kLanes <= count; j += kLanes) {
        V s = Ops::Load(filtered + j);
        V a = Ops::template Srl32<24>(s);
        V clear = Ops::CmpEq32(a, zero);
        V t = Ops::AndNot(clear, Ops::SubSat8(s, Ops::Set32(0x00010101)));
        V a1 = Ops::Add32(a, Ops::Set32(1));
        a1 = Ops::Or(a1, Ops::template Sll32<16>(a1));
        V br = Ops::template Srl16<8>(Ops::Mul16(Ops::And(t, Ops::Set32(0x00FF00FF)), a1));
        V ga = Ops::template Srl16<8>(Ops::Mul16(Ops::template Srl16<8>(t), a1));
        V p = Ops::Or(br, Ops::template Sll32<8>(Ops::And(ga, Ops::Set32(0xFF))));
        V alpha = Ops::And(t, Ops::Set32(0xFF000000u));
        V native = eightBits
            ? Ops::Or(alpha, p)
            : Ops::Or(alpha,
                Ops::Or(NarrowChannel(p, 16, display.mRedMask, display.mRedBits, display.mRedShift),
                    Ops::Or(NarrowChannel(p, 8, display.mGreenMask, display.mGreenBits, display.mGreenShift),
                        NarrowChannel(p, 0, display.mBlueMask, display.mBlueBits, display.mBlueShift))));
        Ops::Store(words + j, native);
    }
    return j;
}
