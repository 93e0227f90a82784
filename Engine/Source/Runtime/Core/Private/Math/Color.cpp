// Named colours, sRGB encoding and decoding, and text forms of the colour types.
#include "Math/Color.h"
#include "Containers/UnrealString.h"

#include <cmath>
#include <cstdlib>

// These are linear intensities, not sRGB levels: Gray's 0.5 becomes level 188 through ToFColor
// with bSRGB set, and 127 without it.
const FLinearColor FLinearColor::White(1.f, 1.f, 1.f);
const FLinearColor FLinearColor::Gray(0.5f, 0.5f, 0.5f);
const FLinearColor FLinearColor::Black(0.f, 0.f, 0.f);
const FLinearColor FLinearColor::Transparent(0.f, 0.f, 0.f, 0.f);
const FLinearColor FLinearColor::Red(1.f, 0.f, 0.f);
const FLinearColor FLinearColor::Green(0.f, 1.f, 0.f);
const FLinearColor FLinearColor::Blue(0.f, 0.f, 1.f);
const FLinearColor FLinearColor::Yellow(1.f, 1.f, 0.f);

const FColor FColor::White(255, 255, 255);
const FColor FColor::Black(0, 0, 0);
const FColor FColor::Transparent(0, 0, 0, 0);
const FColor FColor::Red(255, 0, 0);
const FColor FColor::Green(0, 255, 0);
const FColor FColor::Blue(0, 0, 255);
const FColor FColor::Yellow(255, 255, 0);
const FColor FColor::Cyan(0, 255, 255);
const FColor FColor::Magenta(255, 0, 255);
const FColor FColor::Orange(243, 156, 18);
const FColor FColor::Purple(169, 7, 228);

// Decoded value of each 8-bit level: c / 12.92 up to c = 0.04045, ((c + 0.055) / 1.055)^2.4 above,
// with c = level / 255, evaluated in double precision and rounded to float. A literal table keeps it
// constant-initialised, so colours built during other static initialisation can use it.
const float FLinearColor::sRGBToLinearTable[256] = {
	0.0f, 0.000303526991f, 0.000607053982f, 0.000910580973f, 0.00121410796f, 0.00151763496f, 0.00182116195f, 0.00212468882f,
	0.00242821593f, 0.0027317428f, 0.00303526991f, 0.00334653584f, 0.00367650739f, 0.00402471703f, 0.00439144205f, 0.00477695325f,
	0.00518151652f, 0.00560539169f, 0.00604883302f, 0.00651209056f, 0.00699541019f, 0.00749903219f, 0.00802319311f, 0.00856812578f,
	0.00913405884f, 0.00972121768f, 0.010329823f, 0.0109600937f, 0.0116122449f, 0.012286488f, 0.0129830325f, 0.0137020834f,
	0.0144438436f, 0.0152085144f, 0.0159962941f, 0.0168073755f, 0.0176419541f, 0.01850022f, 0.0193823613f, 0.0202885624f,
	0.0212190095f, 0.0221738853f, 0.0231533665f, 0.0241576321f, 0.0251868591f, 0.0262412224f, 0.0273208916f, 0.02842604f,
	0.0295568351f, 0.0307134446f, 0.0318960324f, 0.0331047662f, 0.0343398079f, 0.0356013142f, 0.0368894488f, 0.0382043719f,
	0.0395462364f, 0.0409151986f, 0.0423114114f, 0.043735031f, 0.045186203f, 0.0466650873f, 0.0481718257f, 0.0497065671f,
	0.0512694567f, 0.0528606474f, 0.054480277f, 0.0561284907f, 0.0578054301f, 0.0595112368f, 0.0612460524f, 0.0630100146f,
	0.064803265f, 0.0666259378f, 0.0684781671f, 0.0703600943f, 0.0722718537f, 0.0742135718f, 0.0761853829f, 0.078187421f,
	0.0802198201f, 0.0822827071f, 0.0843762085f, 0.0865004584f, 0.0886555836f, 0.0908417106f, 0.0930589661f, 0.0953074694f,
	0.097587347f, 0.0998987257f, 0.102241732f, 0.104616486f, 0.107023105f, 0.10946171f, 0.111932427f, 0.114435375f,
	0.116970666f, 0.119538426f, 0.122138776f, 0.124771819f, 0.127437681f, 0.130136475f, 0.13286832f, 0.135633335f,
	0.138431609f, 0.141263291f, 0.144128472f, 0.147027269f, 0.149959788f, 0.152926147f, 0.155926466f, 0.158960834f,
	0.162029371f, 0.165132195f, 0.168269396f, 0.171441108f, 0.174647406f, 0.177888423f, 0.18116425f, 0.18447499f,
	0.187820777f, 0.191201687f, 0.194617838f, 0.198069319f, 0.20155625f, 0.205078736f, 0.208636865f, 0.212230757f,
	0.215860501f, 0.219526201f, 0.223227963f, 0.226965874f, 0.230740055f, 0.23455058f, 0.238397568f, 0.242281124f,
	0.246201321f, 0.25015828f, 0.254152089f, 0.258182853f, 0.262250662f, 0.266355604f, 0.270497799f, 0.274677306f,
	0.278894275f, 0.283148736f, 0.287440836f, 0.291770637f, 0.296138257f, 0.300543785f, 0.304987311f, 0.309468925f,
	0.313988715f, 0.318546772f, 0.323143214f, 0.327778101f, 0.332451522f, 0.337163627f, 0.341914415f, 0.346704066f,
	0.351532608f, 0.356400132f, 0.361306787f, 0.366252601f, 0.371237695f, 0.376262128f, 0.38132602f, 0.386429429f,
	0.391572475f, 0.396755219f, 0.401977777f, 0.407240212f, 0.412542611f, 0.417885065f, 0.423267663f, 0.428690493f,
	0.434153646f, 0.439657182f, 0.445201188f, 0.450785786f, 0.456411034f, 0.462076992f, 0.467783809f, 0.473531485f,
	0.479320168f, 0.48514995f, 0.491020858f, 0.496932983f, 0.502886474f, 0.50888133f, 0.514917672f, 0.520995557f,
	0.527115107f, 0.533276379f, 0.539479494f, 0.545724452f, 0.55201143f, 0.558340371f, 0.564711511f, 0.571124852f,
	0.577580452f, 0.584078431f, 0.590618849f, 0.597201765f, 0.603827357f, 0.610495567f, 0.617206573f, 0.623960376f,
	0.630757153f, 0.637596846f, 0.644479692f, 0.651405632f, 0.658374846f, 0.665387273f, 0.672443151f, 0.679542482f,
	0.686685324f, 0.693871737f, 0.701101899f, 0.708375752f, 0.715693474f, 0.723055124f, 0.730460763f, 0.73791039f,
	0.745404184f, 0.752942204f, 0.760524511f, 0.768151164f, 0.775822222f, 0.783537805f, 0.791297913f, 0.799102724f,
	0.806952238f, 0.814846575f, 0.822785735f, 0.830769897f, 0.838799f, 0.846873224f, 0.854992628f, 0.863157213f,
	0.871367097f, 0.8796224f, 0.887923121f, 0.896269381f, 0.904661179f, 0.913098633f, 0.921581864f, 0.930110872f,
	0.938685715f, 0.947306514f, 0.955973327f, 0.964686275f, 0.973445296f, 0.982250571f, 0.991102099f, 1.0f,
};

namespace
{
	/** Inverse of the table's curve, for a linear value in [0, 1]. */
	float EncodeSRGB(float Linear)
	{
		// The straight piece near black and the power piece meet at the table's threshold:
		// 0.0031308 * 12.92 is about 0.04045. A linear 0.5 takes the power piece and encodes to
		// about 0.735.
		return Linear <= 0.0031308f ? Linear * 12.92f : std::pow(Linear, 1.0f / 2.4f) * 1.055f - 0.055f;
	}

	/** [0, 1] to 0..255 so that each level covers an equal share of the range (1.0 maps to 255). */
	uint8 QuantizeUnit(float Value)
	{
		// The factor stays just below 256 so that 1.0 floors to 255; with 256 it would give 256,
		// which wraps to 0 in a uint8. 0.5 gives 127.
		return static_cast<uint8>(FMath::FloorToInt(FMath::Clamp(Value, 0.0f, 1.0f) * 255.999f));
	}
}

// Reads the colour channels as sRGB and decodes them through the table, while alpha is only
// scaled: level 128 becomes about 0.216 in a colour channel but about 0.502 in alpha.
FLinearColor::FLinearColor(const FColor& Color)
	: R(sRGBToLinearTable[Color.R]), G(sRGBToLinearTable[Color.G]), B(sRGBToLinearTable[Color.B]), A(static_cast<float>(Color.A) * (1.0f / 255.0f))
{
}

// The same conversion as the constructor, under a name that states the encoding.
FLinearColor FLinearColor::FromSRGBColor(const FColor& Color)
{
	return FLinearColor(Color);
}

// Decodes with a plain 2.2 power instead of the sRGB curve, so results differ slightly: level 128
// gives about 0.2195 here and 0.2159 from the table. Alpha is scaled linearly here too.
FLinearColor FLinearColor::FromPow22Color(const FColor& Color)
{
	return FLinearColor(std::pow(Color.R / 255.f, 2.2f), std::pow(Color.G / 255.f, 2.2f), std::pow(Color.B / 255.f, 2.2f),
		static_cast<float>(Color.A) / 255.f);
}

// Intensities outside [0, 1] are clamped before encoding, so anything brighter than 1 is lost.
// With bSRGB only the colour channels are encoded; alpha stays linear, mirroring the constructor,
// which turns level 188 into about 0.503 and gets 188 back from here.
FColor FLinearColor::ToFColor(const bool bSRGB) const
{
	const float FloatR = FMath::Clamp(R, 0.0f, 1.0f);
	const float FloatG = FMath::Clamp(G, 0.0f, 1.0f);
	const float FloatB = FMath::Clamp(B, 0.0f, 1.0f);
	const float FloatA = FMath::Clamp(A, 0.0f, 1.0f);
	if (bSRGB)
	{
		return FColor(QuantizeUnit(EncodeSRGB(FloatR)), QuantizeUnit(EncodeSRGB(FloatG)), QuantizeUnit(EncodeSRGB(FloatB)), QuantizeUnit(FloatA));
	}
	return FColor(QuantizeUnit(FloatR), QuantizeUnit(FloatG), QuantizeUnit(FloatB), QuantizeUnit(FloatA));
}

// Scales by 255 and drops the fraction, with no sRGB encoding. Only values of 1.0 and above reach
// 255: 0.999 gives 254.7 and so 254, where ToFColor without sRGB gives 255. The clamp holds
// out-of-range results to 0 and 255 before the narrowing cast, which would otherwise wrap them.
FColor FLinearColor::Quantize() const
{
	auto Q = [](float V) { return static_cast<uint8>(FMath::Clamp<int32>(FMath::TruncToInt(V * 255.f), 0, 255)); };
	return FColor(Q(R), Q(G), Q(B), Q(A));
}

// Like Quantize, but goes to the nearest level: 0.999 gives 254.7 and so 255. This suits values
// that came from level / 255, where a tiny float error below the level would make truncation lose
// one.
FColor FLinearColor::QuantizeRound() const
{
	auto Q = [](float V) { return static_cast<uint8>(FMath::Clamp<int32>(FMath::RoundToInt(V * 255.f), 0, 255)); };
	return FColor(Q(R), Q(G), Q(B), Q(A));
}

FString FLinearColor::ToString() const
{
	return FString::Printf(TEXT("(R=%f,G=%f,B=%f,A=%f)"), R, G, B, A);
}

// Reads RRGGBB or RRGGBBAA in either letter case, with or without one leading '#'. Any other
// length or character returns FColor(0, 0, 0); there is no separate error result, so a caller that
// must tell bad input from black has to check the text itself.
FColor FColor::FromHex(const FString& HexString)
{
	const TCHAR* Text = *HexString;
	if (*Text == '#')
	{
		++Text;
	}
	const int32 Length = static_cast<int32>(std::char_traits<TCHAR>::length(Text));
	// The length is tested after the '#' is skipped. At most eight digits of four bits each get
	// past here, which exactly fill the 32 bits of Value.
	if (Length != 6 && Length != 8)
	{
		return FColor(0, 0, 0);
	}
	uint32 Value = 0;
	for (int32 Index = 0; Index < Length; ++Index)
	{
		const TCHAR Ch = Text[Index];
		uint32 Digit;
		if (Ch >= '0' && Ch <= '9') { Digit = static_cast<uint32>(Ch - '0'); }
		else if (Ch >= 'a' && Ch <= 'f') { Digit = static_cast<uint32>(Ch - 'a' + 10); }
		else if (Ch >= 'A' && Ch <= 'F') { Digit = static_cast<uint32>(Ch - 'A' + 10); }
		else { return FColor(0, 0, 0); }
		// Each digit moves the earlier ones up by four bits, so the first pair ends up highest:
		// "FF8000" builds 0xFF8000.
		Value = (Value << 4) | Digit;
	}
	if (Length == 6)
	{
		// Each cast keeps the low byte of the shifted value: for 0xFF8000 the shifts give 0xFF,
		// 0xFF80 and 0xFF8000, hence 255, 128 and 0. Six digits carry no alpha, so the colour is
		// opaque.
		return FColor(static_cast<uint8>(Value >> 16), static_cast<uint8>(Value >> 8), static_cast<uint8>(Value), 255);
	}
	// With eight digits red sits one byte higher and alpha takes the lowest byte: "FF800040" gives
	// alpha 64.
	return FColor(static_cast<uint8>(Value >> 24), static_cast<uint8>(Value >> 16), static_cast<uint8>(Value >> 8), static_cast<uint8>(Value));
}

// Writes eight upper-case digits with alpha last and no '#', the order FromHex reads, so the text
// converts back to the same colour.
FString FColor::ToHex() const
{
	return FString::Printf(TEXT("%02X%02X%02X%02X"), R, G, B, A);
}

// Prints the levels in decimal; unlike ToHex, this form is not one that FromHex accepts.
FString FColor::ToString() const
{
	return FString::Printf(TEXT("(R=%i,G=%i,B=%i,A=%i)"), R, G, B, A);
}
