#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <tuple>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/mixture_property.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace spanish_test {

struct Case {
  const char* written;
  const char* spoken;
};

void expectReadings(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(es::normalize(c.written), c.spoken) << c.written;
}

TEST(SpanishGrammars, Cardinals) {
  expectReadings({
      {"7", "siete"},
      {"0", "cero"},
      {"1", "uno"},
      {"21", "veintiuno"},
      {"100", "cien"},
      {"101", "ciento uno"},
      {"115", "ciento quince"},
      {"500", "quinientos"},
      {"999", "novecientos noventa y nueve"},
      {"1000", "mil"},
      {"1001", "mil uno"},
      {"10000", "diez mil"},
      {"21000", "veintiún mil"},
      {"31000", "treinta y un mil"},
      {"201000", "doscientos un mil"},
      {"100000", "cien mil"},
      {"1000000", "un millón"},
      {"2.000.000", "dos millones"},
      {"1 000 000", "un millón"},
      {"1,000,000", "un millón"},
      {"21000000", "veintiún millones"},
      {"1000000000", "mil millones"},
      {"1001000000", "mil un millones"},
      {"2500000000", "dos mil quinientos millones"},
      {"1000000000000", "un billón"},
      {"1000001000000", "un billón un millón"},
      {"3000000000000000000", "tres trillones"},
      {"1234567890123456789012345", "uno dos tres cuatro cinco seis siete ocho nueve cero uno dos tres cuatro cinco seis "
                                    "siete ocho nueve cero uno dos tres cuatro cinco"},
      {"-2", "menos dos"},
      {"-1.500", "menos mil quinientos"},
      {"1.5", "uno punto cinco"},
      {"1,000", "uno coma cero cero cero"},
      {"007", "cero cero siete"},
      {"123456789012", "ciento veintitrés mil cuatrocientos cincuenta y seis millones setecientos ochenta y nueve mil doce"},
      {"Tengo 15 años y 2 gatos.", "Tengo quince años y dos gatos."},
  });
}

TEST(SpanishGrammars, Decimals) {
  expectReadings({
      {"3,5", "tres coma cinco"},
      {"1,25300", "uno coma veinticinco treinta cero"},
      // Three decimals are one number; longer ones go two by two.
      {"5.002,132", "cinco mil dos coma ciento treinta y dos"},
      {"3,005", "tres coma cero cero cinco"},
      {"2,33302 millones", "dos coma treinta y tres treinta dos millones"},
      // Before a scale word the last decimal agrees with it, the whole part does not.
      {"1,53321 millones", "uno coma cincuenta y tres treinta y dos un millones"},
      {"3.001 millones", "tres mil un millones"},
      // A number and letters joined by a hyphen.
      {"1,2-a", "uno coma dos a"},
      {"0,05", "cero coma cero cinco"},
      {"-3,14", "menos tres coma catorce"},
      {"1.000,5", "mil coma cinco"},
      {"1 millón", "un millón"},
      {"1 000 millones", "mil millones"},
      {"2,5 millones", "dos coma cinco millones"},
      {"21 mil", "veintiún mil"},
  });
}

TEST(SpanishGrammars, Ordinals) {
  expectReadings({
      {"1.º", "primero"},
      {"1.ª", "primera"},
      {"1.er", "primer"},
      {"3era", "tercera"},
      {"3.er", "tercer"},
      {"17.º", "decimoséptimo"},
      {"17.ª", "decimoséptima"},
      {"22.º", "vigesimosegundo"},
      {"11.ᵉʳ", "decimoprimer"},
      {"21.ª", "vigesimoprimera"},
      {"28º", "vigesimoctavo"},
      {"28°", "vigesimoctavo"},
      {"31.ᵉʳ", "trigésimo primer"},
      {"134.º", "centésimo trigésimo cuarto"},
      {"900.º", "noningentésimo"},
      {"1.001.ᵉʳ", "milésimo primer"},
      {"1 000.º", "milésimo"},
      {"2000.º", "dosmilésimo"},
      {"100 000.º", "cienmilésimo"},
      {"2.500.ª", "dosmilésima quingentésima"},
      {"el 2º piso", "el segundo piso"},
      {"las 3.ªs", "las terceras"},
      {"las 21.ªs", "las vigesimoprimeras"},
      {"los 1.ᵒˢ", "los primeros"},
      // Roman numerals in capitals, feminine after "la"; sizes and words stay.
      {"V", "quinto"},
      {"Carlos V", "Carlos quinto"},
      {"Juan Pablo II", "Juan Pablo segundo"},
      {"la II Guerra Mundial", "la segunda Guerra Mundial"},
      {"XIX", "decimonoveno"},
      {"talla XL", "talla XL"},
      {"I love you", "I love you"},
      {"el IVA", "el IVA"},
      {"un CD", "un CD"},
      {"Xi Jinping es el actual presidente de China.", "Xi Jinping es el actual presidente de China."},
  });
}

TEST(SpanishGrammars, Fractions) {
  expectReadings({
      {"1/2", "un medio"},
      {"1/7", "un séptimo"},
      {"2/8", "dos octavos"},
      {"1/1000", "un milésimo"},
      {"3/11", "tres onceavos"},
      {"1/16", "un dieciseisavo"},
      {"1/30", "un treintavo"},
      {"1/41", "un cuarentaiunavo"},
      {"3/30", "tres treintavos"},
      {"1/400", "un cuadringentésimo"},
      {"1/10000", "un diezmilésimo"},
      {"1/1.000.000", "un millonésimo"},
      {"7/2000", "siete dosmilésimos"},
      // Denominators without a word of their own.
      {"1/101", "uno sobre ciento uno"},
      {"1/1234", "uno sobre mil doscientos treinta y cuatro"},
      {"3/1100", "tres sobre mil cien"},
      {"⅖", "dos quintos"},
      {"2 1/4", "dos y un cuarto"},
      {"2½", "dos y un medio"},
      {"¾", "tres cuartos"},
      {"-1/3", "menos un tercio"},
  });
}

TEST(SpanishGrammars, Dates) {
  expectReadings({
      {"20 de marzo", "veinte de marzo"},
      {"el 1.º de mayo", "el primero de mayo"},
      {"10/10/1989", "diez de octubre de mil novecientos ochenta y nueve"},
      {"01-05-2020", "primero de mayo de dos mil veinte"},
      {"2024-02-29", "veintinueve de febrero de dos mil veinticuatro"},
      {"5 de Enero de 2024", "cinco de enero de dos mil veinticuatro"},
      {"12/2020", "diciembre de dos mil veinte"},
      {"1 enero", "primero de enero"},
      {"5 febrero", "cinco de febrero"},
      {"junio 21 2021", "veintiuno de junio de dos mil veintiuno"},
      {"junio 21, 2021", "veintiuno de junio de dos mil veintiuno"},
      // Day and month alone when one of them has a leading zero; else no date, and no fraction
      // either where the numerator is the larger: two numbers.
      {"20/03", "veinte de marzo"},
      {"5/06", "cinco de junio"},
      {"20/3", "veinte tres"},
      {"siglo xix", "siglo diecinueve"},
      {"el Siglo XX", "el Siglo veinte"},
      {"s. XV", "siglo quince"},
      {"siglos XIX y XX", "siglos diecinueve y veinte"},
      {"siglo x ec", "siglo diez era común"},
      {"siglo III a. C.", "siglo tres antes de cristo"},
      {"5 ene. 2020", "cinco de enero de dos mil veinte"},
      {"el mar 5", "el mar cinco"},
      {"2023/12/31", "treinta y uno de diciembre de dos mil veintitrés"},
      {"10.000 a. c.", "diez mil antes de cristo"},
      {"300 d.C.", "trescientos después de cristo"},
  });
}

TEST(SpanishGrammars, Times) {
  expectReadings({
      {"1:00", "una"},
      {"01:00", "una"},
      {"1.00", "una"},
      {"3.14", "tres punto catorce"},
      {"3.14 h", "tres y catorce"},
      {"1.00 h", "una"},
      {"24:50", "veinticuatro y cincuenta"},
      {"21:05", "veintiuna y cinco"},
      {"00:10", "cero y diez"},
      {"3:00 utc +1", "tres u t c más uno"},
      {"7:30 p.m.", "siete y media de la tarde"},
      {"10:15 am", "diez y cuarto de la mañana"},
      {"1.00 a.m.", "una de la mañana"},
      {"5 pm", "cinco de la tarde"},
      {"5:02 p.m pst", "cinco y dos de la tarde p s t"},
      {"3:00 p.m. pyt", "tres de la tarde hora estándar de paraguay"},
      {"2:00 pm gmt-4:30", "dos de la tarde g m t menos cuatro treinta"},
      {"12:30:05", "doce y treinta minutos y cinco segundos"},
      {"12:00:00 gmt", "doce g m t"},
      {"a las 15:45 h", "a las quince y cuarenta y cinco"},
      {"a las 15:45 horas", "a las quince y cuarenta y cinco horas"},
      {"a las 13.30 h", "a las trece y media"},
      {"2 h 30 min", "dos y media"},
      {"3 h", "tres horas"},
  });
}

TEST(SpanishGrammars, Money) {
  expectReadings({
      {"€2 billones", "dos billones de euros"},
      {"1 gtq", "un quetzal"},
      {"3 ₩", "tres wones"},
      {"$1", "un dólar"},
      {"$21", "veintiún dólares"},
      {"5 €", "cinco euros"},
      {"5€", "cinco euros"},
      {"$2,50", "dos dólares cincuenta centavos"},
      {"$2.50", "dos dólares cincuenta centavos"},
      {"1,01 €", "un euro un céntimo"},
      {"$0,1", "diez centavos"},
      {"$0,99", "noventa y nueve centavos"},
      {"0,50 €", "cincuenta céntimos"},
      {"0 €", "cero euros"},
      {"€1.000.000", "un millón de euros"},
      {"2.500.000 €", "dos millones quinientos mil euros"},
      {"£200", "doscientas libras"},
      {"£1", "una libra"},
      // A scale word is masculine: what comes before it does not agree with the currency.
      {"£200.000.001", "doscientos millones una libras"},
      {"£200.000", "doscientas mil libras"},
      {"£1.000.000", "un millón de libras"},
      {"nio21", "veintiuna córdobas"},
      {"nio21,1 millones", "veintiuno coma un millones de córdobas"},
      {"1 hnl", "un lempira"},
      {"¥12,05", "doce yenes cinco centavos"},
      {"4 ttd", "cuatro dólares de trinidad y tobago"},
      {"5 us$", "cinco dólares estadounidenses"},
      {"6 fr", "seis francos"},
      {"1 ₧", "una peseta"},
      {"2 rs", "dos rupias"},
      {"q50,10", "cincuenta quetzales diez centavos"},
      {"21 libras", "veintiuna libras"},
      {"2 millones de dólares", "dos millones de dólares"},
      {"50 ¢", "cincuenta centavos"},
      {"10 MXN", "diez pesos mexicanos"},
      {"200 sek", "doscientas coronas suecas"},
      {"1,50 ₺", "una lira turca cincuenta centavos"},
      {"£1,01", "una libra un penique"},
      {"$5,00", "cinco dólares"},
      {"2,5 €", "dos euros cincuenta céntimos"},
      {"2,5005 €", "dos coma cincuenta cero cinco euros"},
      {"$1,500", "mil quinientos dólares"},
      {"$1,234.56", "mil doscientos treinta y cuatro dólares cincuenta y seis centavos"},
      {"$1.234,56", "mil doscientos treinta y cuatro dólares cincuenta y seis centavos"},
      {"€1,5 millones", "uno coma cinco millones de euros"},
      {"$5 mil", "cinco mil dólares"},
      {"$1 mil", "mil dólares"},
      {"€1 mil millones", "mil millones de euros"},
      {"$1 millón", "un millón de dólares"},
      {"$2.5 millones", "dos coma cinco millones de dólares"},
      {"Cuesta $5, más o menos.", "Cuesta cinco dólares, más o menos."},
  });
}

TEST(SpanishGrammars, Measures) {
  expectReadings({
      {"-8,52 %", "menos ocho coma cincuenta y dos por ciento"},
      {"50%", "cincuenta por ciento"},
      {"el 1%", "el uno por ciento"},
      {"21 %", "veintiuno por ciento"},
      {"180 psi", "ciento ochenta p s i"},
      {"3 h", "tres horas"},
      {"1 h", "una hora"},
      {"1 km", "un kilómetro"},
      {"21 km", "veintiún kilómetros"},
      {"200 t", "doscientas toneladas"},
      {"2,5 kg", "dos coma cinco kilogramos"},
      {"5km/h", "cinco kilómetros por hora"},
      {"20 °C", "veinte grados celsius"},
      {"100 m²", "cien metros cuadrados"},
      {"500 gr", "quinientos gramos"},
      {"1 ppm", "una parte por millón"},
      {"245 mph", "doscientas cuarenta y cinco millas por hora"},
      {"3 kph", "tres kilómetros por hora"},
      {"1,01 mph", "una coma cero una millas por hora"},
      {"1,01 km", "uno coma cero un kilómetros"},
      {"200.000.000 t", "doscientos millones de toneladas"},
      {"-8° c", "menos ocho grados centígrados"},
      // A fraction of a unit.
      {"3 3/5 m", "tres y tres quintos de metro"},
      {"1 3/5 mph", "una y tres quintos de milla por hora"},
      {"3/4 kg", "tres cuartos de kilogramo"},
      {"1/2 mm", "medio milímetro"},
      {"1/2 h", "media hora"},
      {"3 1/2 %", "tres y un medio por ciento"},
      {"de 3 a 5", "de tres a cinco"},
      {"el 2020 ha sido", "el dos mil veinte ha sido"},
  });
}

TEST(SpanishGrammars, Telephones) {
  expectReadings({
      {"+1-123-123-5678", "más uno uno dos tres uno dos tres cinco seis siete ocho"},
      // The country code is a number.
      {"+34 912 345 678", "más treinta y cuatro nueve uno dos tres cuatro cinco seis siete ocho"},
      {"+58 (123) 123-5678 ext. 12",
       "más cincuenta y ocho uno dos tres uno dos tres cinco seis siete ocho extensión uno dos"},
      {"+58 (123) 123-5678-12",
       "más cincuenta y ocho uno dos tres uno dos tres cinco seis siete ocho extensión uno dos"},
      {"(55) 1234-5678", "cinco cinco uno dos tres cuatro cinco seis siete ocho"},
      {"(+34) 912 345 678", "más treinta y cuatro nueve uno dos tres cuatro cinco seis siete ocho"},
      {"+1 (555) 123-4567", "más uno cinco cinco cinco uno dos tres cuatro cinco seis siete"},
      {"0-800-hermano", "cero ochocientos hermano"},
      {"91 234 56 78", "nueve uno dos tres cuatro cinco seis siete ocho"},
      {"612-34-56-78", "seis uno dos tres cuatro cinco seis siete ocho"},
      {"123.123.0.40", "uno dos tres punto uno dos tres punto cero punto cuatro cero"},
      {"tel. 555-1234", "teléfono cinco cinco cinco uno dos tres cuatro"},
      // A range of years is no telephone number, nor is a number grouped by thousands an address.
      {"1990-2000", "mil novecientos noventa a dos mil"},
      {"1.000.000.000", "mil millones"},
      // Nor does a number end inside a run of digits to let another token begin there.
      {"1/1000000000000", "uno/un billón"},
      // Nor after a word that ends in a digit: no digit of "41,459.00" is split off into "0 km³".
      {"41,459.00 km³", "cuarenta y uno coma cuatrocientos cincuenta y nueve.cero cero km³"},
      {"$1.0005 h", "$uno punto cero cero cero cinco h"},
  });
}

TEST(SpanishGrammars, Electronic) {
  expectReadings({
      {"@jensen", "arroba j e n s e n"},
      {"escribe a @ana", "escribe a arroba a n a"},
      {"a:@b", "a:@b"},
      {"https://www.abc.com", "h t t p s dos puntos barra barra w w w punto a b c punto com"},
      // The large mail and web services are said as words; any host after the "@".
      {"abc@gmail.com", "a b c arroba gmail punto com"},
      {"ABC@GMAIL.COM", "a b c arroba gmail punto com"},
      {"abc@gmail.abc", "a b c arroba gmail punto a b c"},
      {"nvidia.com/1|2", "nvidia punto com barra uno barra vertical dos"},
      {"www.abc.es/ayuda", "w w w punto a b c punto e s barra a y u d a"},
      {"info@empresa.com.mx", "i n f o arroba e m p r e s a punto com punto m x"},
      {"visita brettspielversand.de", "visita b r e t t s p i e l v e r s a n d punto d e"},
  });
}

TEST(SpanishGrammars, Abbreviations) {
  expectReadings({
      {"sr. rodriguez", "señor rodriguez"},
      {"Sra. López", "señora López"},
      {"pza.", "plaza"},
      {"182 esq. toledo", "ciento ochenta y dos esquina toledo"},
      {"el dr.", "el doctor"},
      {"libros, revistas, etc.", "libros, revistas, etcétera."},
      {"D.ª Carmen López falleció el martes.", "doña Carmen López falleció el martes."},
      {"Con Dª Elena y Dña. Rosa.", "Con doña Elena y doña Rosa."},
      {"La cofradía de Ntra. Sra. del Carmen y Ntro. Padre Jesús.",
       "La cofradía de nuestra señora del Carmen y nuestro Padre Jesús."},
  });
}

// Every amount of every kind with a currency or a unit is read whole: no token is dropped because
// no agreement fits it, and no digit is left.
TEST(SpanishGrammars, AmountsWithCurrenciesAndUnitsAreReadWhole) {
  const std::vector<std::string> amounts = {"1", "21", "200", "201", "1,5", "0,01", "2,50", "1.000.001",
                                            "1 millón", "3 millones", "1,5 millones", "1 mil", "1,2345"};
  for (const char* currency : {"$", "€", "£", "¥", "₩", "₹", "usd", "eur", "gbp", "mxn", "nio", "hnl", "chf",
                               "kr", "sek", "ttd", "us$", "q", "₧", "rs", "fr", "S/.", "R$", "₺"}) {
    for (const auto& amount : amounts) {
      // A code of one or two letters glued to a whole number is a name ("Q4", "rs232").
      const std::string code(currency);
      const bool shortCode = code.size() <= 2 && std::isalpha(static_cast<unsigned char>(code[0]));
      const bool whole = amount.find(',') == std::string::npos && amount.find(' ') == std::string::npos;
      std::vector<std::string> texts = {amount + " " + code, code + " " + amount};
      if (!(shortCode && whole)) texts.push_back(code + amount);
      for (const std::string& text : texts) {
        const std::string spoken = es::normalize(text);
        EXPECT_FALSE(spoken.empty()) << text;
        EXPECT_EQ(spoken.find_first_of("0123456789"), std::string::npos) << text << " -> " << spoken;
      }
    }
  }
  for (const char* unit : {"km", "m", "t", "h", "mph", "%", "°C", "° c", "kg", "psi", "rpm", "ppm", "m²"}) {
    for (const std::string amount : {"1", "21", "200", "201", "1,01", "3 1/2", "1/2", "1.000.000", "-1"}) {
      const std::string text = amount + " " + unit;
      const std::string spoken = es::normalize(text);
      EXPECT_FALSE(spoken.empty()) << text;
      EXPECT_EQ(spoken.find_first_of("0123456789"), std::string::npos) << text << " -> " << spoken;
    }
  }
}

using testing::sampleNumbers;
using testing::spellOut;

std::string icu(const char* ruleSet, int64_t n) { return spellOut("es", ruleSet, n); }
const std::vector<std::string> kDigitWords = {"cero",  "uno",  "dos",   "tres", "cuatro",
                                              "cinco", "seis", "siete", "ocho", "nueve"};

// Every written whole number reads as ICU's words, grouped by thousands or not; but thirteen digits
// or more written plain are an identifier's, said one by one.
TEST(SpanishGrammars, CardinalsReadAsIcuSpellsThem) {
  for (const int64_t n : sampleNumbers(1100, 300, 1'000'000'000'000'000'000)) {
    const std::string digits = std::to_string(n);
    const std::string run = testing::identifierRunSaid(digits, kDigitWords);
    EXPECT_EQ(es::normalize(digits), run.empty() ? icu("%spellout-numbering", n) : run) << digits;
    if (n >= 1000) {
      std::string grouped;
      for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
        grouped += digits[i];
      }
      EXPECT_EQ(es::normalize(grouped), icu("%spellout-numbering", n)) << grouped;
    }
  }
}

// Ordinals of every number below 1100, masculine and feminine, read as ICU's words, but for 11
// to 29 said as one word in the conventions ("vigesimoprimera", where ICU says "vigésima
// primera") and 800 to 899 with "octingentésimo".
TEST(SpanishGrammars, OrdinalsReadAsIcuSpellsThem) {
  const auto conventional = [](std::string text) {
    for (const auto& [icu, said] : std::vector<std::pair<std::string, std::string>>{
             {"undécimo", "decimoprimero"}, {"duodécimo", "decimosegundo"}, {"undécima", "decimoprimera"},
             {"duodécima", "decimosegunda"}, {"décimo ", "decimo"}, {"décima ", "decimo"}, {"vigésimo ", "vigesimo"},
             {"vigésima ", "vigesimo"}, {"decimooctav", "decimoctav"}, {"vigesimooctav", "vigesimoctav"},
             {"octingésim", "octingentésim"}}) {
      for (size_t at; (at = text.find(icu)) != std::string::npos;) text.replace(at, icu.size(), said);
    }
    return text;
  };
  for (int64_t n = 1; n < 1100; ++n) {
    EXPECT_EQ(es::normalize(std::to_string(n) + ".º"), conventional(icu("%spellout-ordinal-masculine", n))) << n;
    EXPECT_EQ(es::normalize(std::to_string(n) + ".ª"), conventional(icu("%spellout-ordinal-feminine", n))) << n;
  }
}

// A number before a noun takes the noun's gender and its short form; elsewhere it is the plain
// number. The gender comes from the noun's ending, or from the nouns listed that end otherwise.
TEST(SpanishGrammars, NumbersAgreeWithTheNounAfterThem) {
  struct Noun {
    const char* one;
    const char* many;
    bool feminine;
  };
  const std::vector<Noun> nouns = {{"libro", "libros", false},
                                   {"casa", "casas", true},
                                   {"hora", "horas", true},
                                   {"día", "días", false},
                                   {"año", "años", false},
                                   {"semana", "semanas", true},
                                   {"noche", "noches", true},
                                   {"vez", "veces", true},
                                   {"problema", "problemas", false},
                                   {"canción", "canciones", true},
                                   {"ciudad", "ciudades", true},
                                   {"mes", "meses", false},
                                   {"página", "páginas", true},
                                   {"avión", "aviones", false},
                                   {"res", "reses", true},
                                   {"ave", "aves", true},
                                   {"actriz", "actrices", true},
                                   {"matriz", "matrices", true},
                                   {"pie", "pies", false},
                                   {"pez", "peces", false},
                                   // Plurals in -mos, which are no verb forms.
                                   {"tramo", "tramos", false},
                                   {"primo", "primos", false},
                                   {"préstamo", "préstamos", false},
                                   {"céntimo", "céntimos", false},
                                   {"extremo", "extremos", false}};
  for (const int64_t n : sampleNumbers(320, 60, 200'000, 7)) {
    if (n == 0) continue;
    for (const Noun& noun : nouns) {
      const std::string written = std::to_string(n) + " " + (n == 1 ? noun.one : noun.many);
      const std::string number = icu(noun.feminine ? "%spellout-cardinal-feminine" : "%spellout-cardinal-masculine", n);
      EXPECT_EQ(es::normalize(written), number + " " + (n == 1 ? noun.one : noun.many)) << written;
    }
    // Marks glued after the noun, one or several, in brackets or quotes, keep the agreement.
    for (const auto& [open, close] : std::vector<std::pair<std::string, std::string>>{
             {"", "."}, {"(", ")."}, {"\u00ab", "\u00bb,"}, {"(", ")..."}, {"", "?!"}}) {
      const Noun& noun = nouns[static_cast<size_t>(n) % nouns.size()];
      const std::string written = "unas " + open + std::to_string(n) + " " + (n == 1 ? noun.one : noun.many) + close;
      const std::string number = icu(noun.feminine ? "%spellout-cardinal-feminine" : "%spellout-cardinal-masculine", n);
      EXPECT_EQ(es::normalize(written), "unas " + open + number + " " + (n == 1 ? noun.one : noun.many) + close) << written;
    }
    // A verb after any other number than one is no counted noun: the number keeps its own form,
    // also a verb in -s that would pass for a plural.
    for (const char* verb : {"cuesta", "empieza", "llega", "bloquea", "tienes", "puedes", "podemos", "pagamos",
                             "vivimos", "tenéis", "sabíamos", "llegábamos", "podrás", "somos"}) {
      if (n == 1) continue;
      const std::string written = "el modelo " + std::to_string(n) + " " + verb;
      EXPECT_EQ(es::normalize(written), "el modelo " + icu("%spellout-numbering", n) + " " + verb) << written;
    }
  }
  // Millions grouped by thousands take the short form before a masculine noun too, and agree
  // after the scale word before a feminine one ("un millón doscientas mil personas").
  for (const int64_t m : sampleNumbers(0, 40, 999'000'000, 11)) {
    const int64_t n = 1'000'000 + m - m % 10 + (m % 3 == 0 ? 1 : m % 3 == 1 ? 21 : 7);
    for (const char* noun : {"votos", "euros", "habitantes"}) {
      const std::string written = testing::groupedThousands(n, ".") + " " + noun;
      EXPECT_EQ(es::normalize(written), icu("%spellout-cardinal-masculine", n) + " " + noun) << written;
    }
    for (const int64_t f : {n, n - n % 1000}) {
      if (f % 1'000'000 == 0) continue;  // "un millón de personas"
      // The hundreds before "mil" agree too; "un" and "veintiún" before it keep the short form.
      const int64_t thousands = f / 1000 % 1000, rest = f % 1000;
      std::string t = icu("%spellout-cardinal-feminine", thousands);
      for (const auto& [full, shortForm] : {std::pair{"veintiuna", "veintiún"}, std::pair{"una", "un"}}) {
        const std::string ending(full);
        if (t.size() >= ending.size() && t.compare(t.size() - ending.size(), ending.size(), ending) == 0) {
          t = t.substr(0, t.size() - ending.size()) + shortForm;
          break;
        }
      }
      std::string want = icu("%spellout-cardinal-masculine", f - f % 1'000'000);
      if (thousands != 0) want += thousands == 1 ? " mil" : " " + t + " mil";
      if (rest != 0) want += " " + icu("%spellout-cardinal-feminine", rest);
      for (const char* noun : {"personas", "descargas", "hectáreas"}) {
        const std::string written = testing::groupedThousands(f, ".") + " " + noun;
        EXPECT_EQ(es::normalize(written), want + " " + noun) << written;
      }
    }
  }
  expectReadings({
      {"uno 1 libro", "uno un libro"},
      {"tengo 21 libros y 200 páginas", "tengo veintiún libros y doscientas páginas"},
      {"£200.000 y 200.000 personas", "doscientas mil libras y doscientas mil personas"},
      {"3.º piso", "tercer piso"},
      {"1.º lugar", "primer lugar"},
      {"21.º puesto", "vigesimoprimer puesto"},
      // No noun after the number.
      {"el 1 es mío", "el uno es mío"},
      {"capítulo 1 de 3", "capítulo uno de tres"},
      {"1.º de mayo", "primero de mayo"},
      {"el 21 y el 31", "el veintiuno y el treinta y uno"},
      {"los 21 llegaron", "los veintiuno llegaron"},
      {"Juan 1 Pedro", "Juan uno Pedro"},
  });
}

// The units of the table in their forms (abbreviated, plural, capitalised): the quantity agrees
// with the unit's gender, the unit is said in the singular after one.
TEST(SpanishGrammars, UnitsOfTheTable) {
  struct Unit {
    const char* key;
    const char* one;
    const char* many;
    bool feminine;
  };
  const std::vector<Unit> units = {
      {"mm", "milímetro", "milímetros", false},
      {"cm", "centímetro", "centímetros", false},
      {"cms", "centímetro", "centímetros", false},
      {"m", "metro", "metros", false},
      {"mts", "metro", "metros", false},
      {"km", "kilómetro", "kilómetros", false},
      {"Km", "kilómetro", "kilómetros", false},
      {"kms", "kilómetro", "kilómetros", false},
      {"mg", "miligramo", "miligramos", false},
      {"g", "gramo", "gramos", false},
      {"gr", "gramo", "gramos", false},
      {"kg", "kilogramo", "kilogramos", false},
      {"Kg", "kilogramo", "kilogramos", false},
      {"t", "tonelada", "toneladas", true},
      {"ton", "tonelada", "toneladas", true},
      {"lb", "libra", "libras", true},
      {"oz", "onza", "onzas", true},
      {"ml", "mililitro", "mililitros", false},
      {"l", "litro", "litros", false},
      {"L", "litro", "litros", false},
      {"h", "hora", "horas", true},
      {"hrs", "hora", "horas", true},
      {"min", "minuto", "minutos", false},
      {"mins", "minuto", "minutos", false},
      {"s", "segundo", "segundos", false},
      {"seg", "segundo", "segundos", false},
      {"ms", "milisegundo", "milisegundos", false},
      {"km/h", "kilómetro por hora", "kilómetros por hora", false},
      {"mph", "milla por hora", "millas por hora", true},
      {"m/s", "metro por segundo", "metros por segundo", false},
      {"°C", "grado celsius", "grados celsius", false},
      {"°F", "grado fahrenheit", "grados fahrenheit", false},
      {"m²", "metro cuadrado", "metros cuadrados", false},
      {"m2", "metro cuadrado", "metros cuadrados", false},
      {"m³", "metro cúbico", "metros cúbicos", false},
      {"cc", "centímetro cúbico", "centímetros cúbicos", false},
      {"W", "vatio", "vatios", false},
      {"kW", "kilovatio", "kilovatios", false},
      {"kWh", "kilovatio hora", "kilovatios hora", false},
      {"V", "voltio", "voltios", false},
      {"mA", "miliamperio", "miliamperios", false},
      {"mAh", "miliamperio hora", "miliamperios hora", false},
      {"Hz", "hercio", "hercios", false},
      {"GHz", "gigahercio", "gigahercios", false},
      {"KB", "kilobyte", "kilobytes", false},
      {"MB", "megabyte", "megabytes", false},
      {"GB", "gigabyte", "gigabytes", false},
      {"TB", "terabyte", "terabytes", false},
      {"Mbps", "megabit por segundo", "megabits por segundo", false},
      {"mbps", "megabit por segundo", "megabits por segundo", false},
      {"kb/s", "kilobit por segundo", "kilobits por segundo", false},
      {"Kb/s", "kilobit por segundo", "kilobits por segundo", false},
      {"kcal", "kilocaloría", "kilocalorías", true},
      {"dB", "decibelio", "decibelios", false},
      {"ft", "pie", "pies", false},
      {"yd", "yarda", "yardas", true},
      {"gal", "galón", "galones", false},
      {"nmi", "milla náutica", "millas náuticas", true},
      {"hp", "caballo de fuerza", "caballos de fuerza", false},
      {"rpm", "revolución por minuto", "revoluciones por minuto", true},
      {"ppm", "parte por millón", "partes por millón", true},
      {"µg", "microgramo", "microgramos", false},
      {"hPa", "hectopascal", "hectopascales", false},
      {"atm", "atmósfera", "atmósferas", true},
      {"Wp", "vatio pico", "vatios pico", false},
      {"kWp", "kilovatio pico", "kilovatios pico", false},
      {"MWp", "megavatio pico", "megavatios pico", false},
  };
  for (const Unit& u : units) {
    const char* one = u.feminine ? "una " : "un ";
    const char* twentyOne = u.feminine ? "veintiuna " : "veintiún ";
    const char* twoHundred = u.feminine ? "doscientas " : "doscientos ";
    const char* point = u.feminine ? "una coma cinco " : "uno coma cinco ";
    const std::string key = u.key;
    for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
             {"1 " + key, one + std::string(u.one)},
             {"21 " + key, twentyOne + std::string(u.many)},
             {"200 " + key, twoHundred + std::string(u.many)},
             {"1,5 " + key, point + std::string(u.many)},
             {"Son 7 " + key + ".", "Son siete " + std::string(u.many) + "."},
             {"(3 " + key + ")", "(tres " + std::string(u.many) + ")"}}) {
      EXPECT_EQ(es::normalize(written), spoken) << written;
    }
  }
  // A unit over another: the first agrees with the number, the second is said once ("por").
  const auto perUnit = [](const Unit& u) {
    const std::string_view key(u.key);
    return key.find('/') == std::string_view::npos && key.find("\xC2\xB0") == std::string_view::npos;
  };
  for (const Unit& over : units) {
    if (!perUnit(over)) continue;
    for (const Unit& u : units) {
      if (!perUnit(u) || (&u != &units.front() && &over != &units.front() && std::string_view(over.key) != "h")) continue;
      const std::string tail = std::string(" por ") + over.one;
      const std::string key = std::string(u.key) + "/" + over.key;
      EXPECT_EQ(es::normalize("1 " + key), (u.feminine ? "una " : "un ") + std::string(u.one) + tail) << key;
      EXPECT_EQ(es::normalize("Son 3 " + key + "."), "Son tres " + std::string(u.many) + tail + ".") << key;
    }
  }
  expectReadings({
      {"10 kg/m²", "diez kilogramos por metro cuadrado"},
      {"2 t/h", "dos toneladas por hora"},
      {"6,5 l/100 km", "seis coma cinco litros por cien kilómetros"},
      {"1 kg/10 m²", "un kilogramo por diez metros cuadrados"},
      // Sizes.
      {"3x4 m", "tres por cuatro metros"},
      {"10 x 20 x 5 cm", "diez por veinte por cinco centímetros"},
      // A unit ends where a word would: no unit inside a word.
      {"5 mesas", "cinco mesas"},
      {"3 segundas partes", "tres segundas partes"},
      // Units that are also words, only where they end a phrase.
      {"una presión de 5 bar.", "una presión de cinco bares."},
      {"5 bar de presión", "cinco bares de presión"},
      {"10 ha", "diez hectáreas"},
      {"el 2020 ha sido", "el dos mil veinte ha sido"},
      {"5 mi", "cinco millas"},
      {"5 mi casa", "cinco mi casa"},
      {"un cargador 3 in 1", "un cargador tres in uno"},
      {"3 A", "tres amperios"},
      {"grupo 3 A de la liga", "grupo tres A de la liga"},
  });
}

// The currencies of the table by sign, by code before or after the amount, and by name.
// "bar" after a number is the pressure, plural but after one, whatever follows it: a bar one
// drinks in is "bares" in the plural, so no word is lost.
TEST(SpanishGrammars, BarsAfterAnyNumber) {
  const std::vector<std::pair<std::string, std::string>> amounts = {{"1", "un bar"},
                                                                    {"2", "dos bares"},
                                                                    {"21", "veintiún bares"},
                                                                    {"2,2", "dos coma dos bares"},
                                                                    {"0,5", "cero coma cinco bares"},
                                                                    {"1,5", "uno coma cinco bares"},
                                                                    {"300", "trescientos bares"}};
  const std::vector<std::pair<std::string, std::string>> after = {{"", ""},
                                                                  {".", "."},
                                                                  {" delante", " delante"},
                                                                  {" de presión", " de presión"},
                                                                  {", y", ", y"},
                                                                  {" y 3 bar", " y tres bares"}};
  for (const auto& [number, said] : amounts) {
    for (const auto& [tail, saidTail] : after) {
      EXPECT_EQ(es::normalize("a " + number + " bar" + tail), "a " + said + saidTail) << number << tail;
    }
  }
  expectReadings({
      {"2,2 bar delante y 2,5 bar detrás", "dos coma dos bares delante y dos coma cinco bares detrás"},
      {"(1,8 bar)", "(uno coma ocho bares)"},
      {"5 mbar", "cinco milibares"},
      // The word, with no number before it, stays.
      {"el bar de la esquina", "el bar de la esquina"},
      {"3 bares del centro", "tres bares del centro"},
      {"la barra del bar", "la barra del bar"},
  });
}

// Every metre of the metric ladder, in its square and cube, with the power written raised or plain:
// "48 hm³" is "cuarenta y ocho hectómetros cúbicos", not the symbol left as it stands.
TEST(SpanishGrammars, MetresOfEveryPrefixAndPower) {
  const std::vector<std::pair<std::string, std::string>> prefixes = {
      {"mm", "milímetro"},  {"cm", "centímetro"}, {"dm", "decímetro"}, {"m", "metro"},
      {"dam", "decámetro"}, {"hm", "hectómetro"}, {"km", "kilómetro"}};
  struct Power {
    std::vector<std::string> marks;
    std::string one, many;
  };
  const std::vector<Power> powers = {
      {{""}, "", ""}, {{"\u00b2", "2"}, " cuadrado", " cuadrados"}, {{"\u00b3", "3"}, " cúbico", " cúbicos"}};
  for (const auto& [symbol, name] : prefixes) {
    for (const Power& p : powers) {
      for (const std::string& mark : p.marks) {
        const std::string key = symbol + mark;
        EXPECT_EQ(es::normalize("1 " + key), "un " + name + p.one) << key;
        EXPECT_EQ(es::normalize("unos 48 " + key + "."), "unos cuarenta y ocho " + name + "s" + p.many + ".") << key;
        EXPECT_EQ(es::normalize("(2,5 " + key + ") de agua"), "(dos coma cinco " + name + "s" + p.many + ") de agua")
            << key;
      }
    }
  }
  // The letters stay a word where no number stands before them.
  expectReadings({{"el dam se llenó", "el dam se llenó"}, {"hm, no sé", "hm, no sé"}});
}

TEST(SpanishGrammars, CurrenciesOfTheTable) {
  struct Currency {
    const char* written;
    const char* one;
    const char* many;
    bool feminine;
  };
  const std::vector<Currency> currencies = {
      {"€", "euro", "euros", false},           {"eur", "euro", "euros", false},
      {"$", "dólar", "dólares", false},        {"usd", "dólar estadounidense", "dólares estadounidenses", false},
      {"£", "libra", "libras", true},          {"¥", "yen", "yenes", false},
      {"₩", "won", "wones", false},            {"₹", "rupia", "rupias", true},
      {"mxn", "peso mexicano", "pesos mexicanos", false}, {"ars", "peso argentino", "pesos argentinos", false},
      {"clp", "peso chileno", "pesos chilenos", false},   {"cop", "peso colombiano", "pesos colombianos", false},
      {"pen", "sol", "soles", false},          {"S/", "sol", "soles", false},
      {"gtq", "quetzal", "quetzales", false},  {"hnl", "lempira", "lempiras", false},
      {"nio", "córdoba", "córdobas", true},    {"crc", "colón", "colones", false},
      {"₡", "colón", "colones", false},        {"pab", "balboa", "balboas", false},
      {"pyg", "guaraní", "guaraníes", false},  {"bob", "boliviano", "bolivianos", false},
      {"brl", "real", "reales", false},        {"R$", "real", "reales", false},
      {"chf", "franco suizo", "francos suizos", false}, {"sek", "corona sueca", "coronas suecas", true},
      {"jpy", "yen", "yenes", false},          {"cny", "yuan", "yuanes", false},
      {"₽", "rublo", "rublos", false},         {"₺", "lira turca", "liras turcas", true},
      {"hrk", "kuna", "kunas", true},          {"btc", "bitcoin", "bitcoins", false},
  };
  for (const Currency& c : currencies) {
    const std::string code = c.written;
    const std::string one = std::string(c.feminine ? "una " : "un ") + c.one;
    const std::string many = std::string(c.feminine ? "doscientas " : "doscientos ") + c.many;
    for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
             {"1 " + code, one},
             {code + " 1", one},
             {"200 " + code, many},
             {code + " 200", many},
             {"-5 " + code, "menos cinco " + std::string(c.many)},
             {"2 millones de " + code, "dos millones de " + std::string(c.many)}}) {
      EXPECT_EQ(es::normalize(written), spoken) << written;
    }
  }
  expectReadings({
      {"$2,5 mil millones", "dos coma cinco mil millones de dólares"},
      {"-$5", "menos cinco dólares"},
      {"$-5", "menos cinco dólares"},
      {"1 dolar", "un dólar"},
      {"nio21", "veintiuna córdobas"},
      {"usd5", "cinco dólares estadounidenses"},
      // Codes glued to a number are names when they name other things too, or are short.
      {"la suma crc32 del archivo", "la suma crc32 del archivo"},
      {"php7", "php7"},
      {"Q4 2023", "Q cuatro dos mil veintitrés"},
      {"un puerto rs232", "un puerto rs232"},
      {"PHP 8.1", "PHP ocho punto uno"},
  });
}

// Times in every layout: colon or point, one or two digits for the hour, the hour's mark, the
// half of the day, seconds.
TEST(SpanishGrammars, TimesInEveryLayout) {
  const auto hour = [](int h) { return icu("%spellout-cardinal-feminine", h); };
  const auto minutes = [](int m) {
    return m == 0 ? std::string() : m == 15 ? " y cuarto" : m == 30 ? " y media" : " y " + icu("%spellout-numbering", m);
  };
  const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  for (int h = 0; h <= 23; ++h) {
    for (const int m : {0, 1, 5, 15, 21, 30, 45, 59}) {
      const std::string spoken = hour(h) + minutes(m);
      EXPECT_EQ(es::normalize(std::to_string(h) + ":" + two(m)), spoken) << h << ":" << m;
      EXPECT_EQ(es::normalize(two(h) + ":" + two(m)), spoken) << h << ":" << m;
      EXPECT_EQ(es::normalize(std::to_string(h) + "." + two(m) + " h"), spoken) << h << "." << m;
      EXPECT_EQ(es::normalize("a las " + two(h) + ":" + two(m) + " hrs"), "a las " + spoken) << h << ":" << m;
      if (h >= 1 && h <= 12) {
        // Midnight is "de la noche", noon "del mediodía", the evening from eight "de la noche".
        const std::string morning = h == 12 ? " de la noche" : " de la mañana";
        const std::string afternoon = h == 12 ? " del mediodía" : h >= 8 ? " de la noche" : " de la tarde";
        for (const char* am : {"a.m.", "a. m.", "am", "AM"}) {
          EXPECT_EQ(es::normalize(std::to_string(h) + ":" + two(m) + " " + am), spoken + morning) << h << am;
          if (m == 0) {
            EXPECT_EQ(es::normalize(std::to_string(h) + " " + am), hour(h) + morning) << h << am;
          }
        }
        for (const char* pm : {"p.m.", "p. m.", "pm", "PM"}) {
          EXPECT_EQ(es::normalize(std::to_string(h) + ":" + two(m) + " " + pm), spoken + afternoon) << h << pm;
          EXPECT_EQ(es::normalize(std::to_string(h) + "." + two(m) + " " + pm), spoken + afternoon) << h << pm;
        }
      }
    }
  }
  expectReadings({
      {"9h30", "nueve y media"},
      {"4 h 5 min 20 s", "cuatro y cinco minutos y veinte segundos"},
      {"6:00 utc + 2", "seis u t c más dos"},
      {"12:30:45", "doce y treinta minutos y cuarenta y cinco segundos"},
      {"de 9:00 a 14:00", "de nueve a catorce"},
      {"6:30 cst", "seis y media c s t"},
  });
}

// Dates in every layout the conventions use, months by number, name or abbreviation.
TEST(SpanishGrammars, DatesInEveryLayout) {
  static const std::array<const char*, 12> kMonths = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                                      "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
  const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  for (int month = 1; month <= 12; ++month) {
    for (const int day : {1, 9, 21, 30}) {
      for (const int year : {1808, 1999, 2000, 2024}) {
        const std::string dayWords = day == 1 ? "primero" : icu("%spellout-numbering", day);
        const std::string spoken =
            dayWords + " de " + kMonths[month - 1] + " de " + icu("%spellout-numbering", year);
        const std::string d = std::to_string(day), m = std::to_string(month), y = std::to_string(year);
        const std::string name = kMonths[month - 1];
        for (const std::string& written :
             {d + "/" + m + "/" + y, two(day) + "/" + two(month) + "/" + y, d + "-" + m + "-" + y,
              two(day) + "." + two(month) + "." + y, y + "-" + two(month) + "-" + two(day), d + " de " + name + " de " + y,
              d + " " + name + " " + y, d + " de " + name + " del " + y,
              std::string(1, static_cast<char>(name[0] - 'a' + 'A')) + name.substr(1) + " " + d + ", " + y,
              d + " " + name.substr(0, 3) + ". " + y}) {
          EXPECT_EQ(es::normalize(written), spoken) << written;
        }
      }
    }
  }
  expectReadings({
      // A run of dotted numbers is a date with a four-digit year or written dd.mm.yy only.
      {"30.04.21", "treinta de abril de veintiuno"},
      {"Linux 1.1.22", "Linux uno punto uno punto veintidós"},
      {"(2004-12-03)", "(tres de diciembre de dos mil cuatro)"},
  });
}

// A day and month's name before "de" and a time of day is the date, then the time: no year of two
// digits with the rest of the time glued after it. A year of two digits stands where white space or
// a mark and white space follow it.
TEST(SpanishGrammars, DateBeforeATimeOfDay) {
  static const std::array<const char*, 12> kMonths = {"enero",      "febrero", "marzo",     "abril",
                                                      "mayo",       "junio",   "julio",     "agosto",
                                                      "septiembre", "octubre", "noviembre", "diciembre"};
  const auto clock = [](int h, int m) {
    const std::string hour = icu("%spellout-cardinal-feminine", h);
    return m == 0 ? hour : hour + " y " + (m == 15 ? "cuarto" : m == 30 ? "media" : icu("%spellout-numbering", m));
  };
  testing::CasePicker pick{25};
  for (int i = 0; i < 24; ++i) {
    const int day = pick(2, 28), month = pick(1, 12), from = pick(10, 20), to = from + pick(1, 3);
    const int fromMinutes = pick(0, 11) * 5, toMinutes = pick(0, 3) * 15;
    const std::string name = kMonths[month - 1];
    const std::string dateSaid = icu("%spellout-numbering", day) + " de " + name;
    const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    const std::string written = std::to_string(day) + (i % 3 == 0 ? " " : " de ") +
                                (i % 4 == 1 ? name.substr(0, 3) + "." : name) + " de " + std::to_string(from) + ":" +
                                two(fromMinutes) + " a " + std::to_string(to) + ":" + two(toMinutes);
    const std::string said = dateSaid + " de " + clock(from, fromMinutes) + " a " + clock(to, toMinutes);
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"El ensayo es el sábado ", " en la iglesia."}, {"Taller: ", ", aula 2."}, {"", ""}}) {
      EXPECT_EQ(es::normalize(before + written + after), before + said + (after == ", aula 2." ? ", aula dos." : after))
          << written;
    }
    const int year = pick(10, 99);
    for (const char* after : {".", ", en Madrid.", " fue frío."}) {
      const std::string text = std::to_string(day) + " de " + name + " de " + std::to_string(year) + after;
      EXPECT_EQ(es::normalize(text), dateSaid + " de " + icu("%spellout-numbering", year) + after) << text;
    }
  }
}

// The hour's "h" glued to its number is read as it is spaced ("de 9h a 14h"), agreeing with
// "horas"; with minutes after it ("9h30") it stays a time of day.
TEST(SpanishGrammars, HoursGluedToTheirNumber) {
  const auto hours = [](int v) { return icu("%spellout-cardinal-feminine", v) + (v == 1 ? " hora" : " horas"); };
  testing::CasePicker pick{24};
  for (int i = 0; i < 24; ++i) {
    const int from = pick(1, 12), to = from + pick(1, 11), span = pick(1, 72);
    const std::string a = std::to_string(from), b = std::to_string(to);
    EXPECT_EQ(es::normalize("Abierto de " + a + "h a " + b + "h."),
              "Abierto de " + hours(from) + " a " + hours(to) + ".")
        << a;
    EXPECT_EQ(es::normalize("La prueba dura " + std::to_string(span) + "h y termina."),
              "La prueba dura " + hours(span) + " y termina.")
        << span;
    EXPECT_EQ(es::normalize("Abrimos a las " + a + "h"), es::normalize("Abrimos a las " + a + " h")) << a;
  }
  expectReadings({{"Quedamos a las 9h30 en la puerta.", "Quedamos a las nueve y media en la puerta."}});
}

// A national road by its roman number ("N-VI") is the letter and the number; by its digits
// ("N-340") the letter and the number too.
TEST(SpanishGrammars, RoadsByTheirRomanNumber) {
  static const std::array<const char*, 12> kRoman = {"I",   "II",   "III", "IV", "V",  "VI",
                                                     "VII", "VIII", "IX",  "X",  "XI", "XII"};
  for (int v = 1; v <= 12; ++v) {
    const std::string road = std::string("N-") + kRoman[static_cast<size_t>(v - 1)];
    const std::string said = "N " + icu("%spellout-numbering", v);
    EXPECT_EQ(es::normalize("El quitanieves pasará por la " + road + " a partir de las 5:30."),
              "El quitanieves pasará por la " + said + " a partir de las cinco y media.")
        << road;
    EXPECT_EQ(es::normalize("Corte en la " + road + ", km 12."), "Corte en la " + said + ", kilómetro doce.") << road;
    EXPECT_EQ(es::normalize(road), said) << road;
  }
  expectReadings({{"Por la N-340 hasta la A-6.", "Por la N trescientos cuarenta hasta la A seis."}});
}

// A climb's grade: a number, a letter and any plus, each said. A bare "5a" is a feminine ordinal
// but beside another grade, as a span's side, or after a word of climbing.
TEST(SpanishGrammars, ClimbingGrades) {
  const auto grade = [](int number, char letter, bool plus, std::string& said) {
    said = testing::spellOut("es", "%spellout-numbering", number) + " " + letter + (plus ? " más" : "");
    return std::to_string(number) + letter + (plus ? "+" : "");
  };
  testing::CasePicker pick{8};
  for (int i = 0; i < 30; ++i) {
    std::string fromSaid, toSaid;
    const int low = pick(3, 7);
    const std::string from = grade(low, 'a', false, fromSaid);
    // The other side a grade no ordinal is written as: a "b", a "c" or a plus.
    const char letter = "abc"[pick(0, 2)];
    const std::string to = grade(pick(low + 1, 9), letter, letter == 'a' || i % 2 == 0, toSaid);
    for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
             {"con vías del " + from + " al " + to + ".", "con vías del " + fromSaid + " al " + toSaid + "."},
             {"Bloques de " + to + " a " + from + " en la sala",
              "Bloques de " + toSaid + " a " + fromSaid + " en la sala"},
             {"Sectores " + from + "-" + to + ", bien equipados",
              "Sectores " + fromSaid + " a " + toSaid + ", bien equipados"}}) {
      EXPECT_EQ(es::normalize(written), said) << written;
    }
    for (const std::string cue : {"Encadené un ", "Es una vía de ", "Grado: ", "La cotación es "}) {
      EXPECT_EQ(es::normalize(cue + from + " y sigue."), cue + fromSaid + " y sigue.") << cue << from;
    }
  }
  expectReadings({
      {"Vive en la 5a planta y su hermana en la 6a.", "Vive en la quinta planta y su hermana en la sexta."},
      {"Quedó 3a en la carrera.", "Quedó tercera en la carrera."},
      {"Es la 2a vez.", "Es la segunda vez."},
  });
}

// Telephone numbers in the groupings of several countries, with a country code or none and an
// extension; the country code is a number, every other digit is said alone.
TEST(SpanishGrammars, TelephoneLayouts) {
  const auto digits = [](const std::string& text) {
    static const std::array<const char*, 10> kDigits = {"cero", "uno", "dos", "tres", "cuatro",
                                                        "cinco", "seis", "siete", "ocho", "nueve"};
    std::string out;
    for (const char c : text) {
      if (c < '0' || c > '9') continue;
      if (!out.empty()) out += ' ';
      out += kDigits[c - '0'];
    }
    return out;
  };
  for (const std::string number : {"123-456-7890", "(123) 456-7890", "123 456 7890", "123.456.7890",
                                    "91 234 56 78", "612 34 56 78", "612-34-56-78", "5555-1234", "555-1234",
                                    "55-1234-5678", "55 1234 5678"}) {
    EXPECT_EQ(es::normalize(number), digits(number)) << number;
    for (const auto& [code, said] : std::vector<std::pair<std::string, std::string>>{
             {"+1", "más uno"}, {"+34", "más treinta y cuatro"}, {"+52", "más cincuenta y dos"}}) {
      for (const char* gap : {" ", "-"}) {
        const std::string written = code + gap + number;
        EXPECT_EQ(es::normalize(written), said + " " + digits(number)) << written;
      }
    }
    EXPECT_EQ(es::normalize(number + " ext. 12"), digits(number) + " extensión uno dos") << number;
  }
  expectReadings({
      {"+58 123 1235678", "más cincuenta y ocho uno dos tres uno dos tres cinco seis siete ocho"},
      {"+44 20 7946 0958", "más cuarenta y cuatro dos cero siete nueve cuatro seis cero nueve cinco ocho"},
      {"1-800-123-4567", "uno ochocientos uno dos tres cuatro cinco seis siete"},
      {"1-800-hermano", "uno ochocientos hermano"},
      {"0-800-123-456", "cero ochocientos uno dos tres cuatro cinco seis"},
  });
}

// Real text: change logs, manuals and prices as they are written.
TEST(SpanishGrammars, RealText) {
  expectReadings({
      // Versions are no dates: their numbers are said one by one.
      {"Actualice dpkg 1.14.15 o posterior.", "Actualice dpkg uno punto catorce punto quince o posterior."},
      {"Dependencias: 2.1-12", "Dependencias: dos punto uno guion doce"},
      {"Linux 1.1.22 y 3.4.5", "Linux uno punto uno punto veintidós y tres punto cuatro punto cinco"},
      {"la versión 2.0.1 corrige el error", "la versión dos punto cero punto uno corrige el error"},
      {"Ubuntu 10.04.4 LTS", "Ubuntu diez punto cero cuatro punto cuatro LTS"},
      // Codes and names with numbers in them stay as written.
      {"Calcule el crc32 y el md5 del archivo.", "Calcule el crc32 y el md5 del archivo."},
      {"Compatible con TLSv1.3 y mp3.", "Compatible con TLSv1.3 y mp3."},
      // Agreement with the noun.
      {"El libro tiene 1 capítulo y 201 páginas.", "El libro tiene un capítulo y doscientas una páginas."},
      {"Llegó hace 21 días, a las 9:30.", "Llegó hace veintiún días, a las nueve y media."},
      {"Cuesta $1.234,56 (IVA incluido).", "Cuesta mil doscientos treinta y cuatro dólares cincuenta y seis centavos (IVA incluido)."},
      {"El 3.er puesto fue para Isabel II.", "El tercer puesto fue para Isabel segunda."},
      {"Pantalla de 6,1 pulgadas y batería de 5000 mAh.",
       "Pantalla de seis coma una pulgadas y batería de cinco mil miliamperios hora."},
      {"Descárguelo de https://ejemplo.com/descargas.",
       "Descárguelo de h t t p s dos puntos barra barra e j e m p l o punto com barra d e s c a r g a s."},
      {"Visite https://es.wikipedia.org/wiki/España o escriba a ana_g@mail.es.",
       "Visite h t t p s dos puntos barra barra e s punto wikipedia punto o r g barra w i k i barra e s p a ñ a o "
       "escriba a a n a guion bajo g arroba m a i l punto e s."},
  });
}

// Amounts grouped by thousands in every way the language writes them, with the currency before
// or after, read their whole value (ICU's masculine cardinal, "de" after a scale word).
TEST(SpanishGrammars, AmountsOfEveryGrouping) {
  const auto grouped = [](int64_t n, const std::string& separator) { return testing::groupedThousands(n, separator); };
  for (const int64_t n : sampleNumbers(12, 40, 1'000'000'000, 23)) {
    if (n < 2) continue;
    std::string said = icu("%spellout-cardinal-masculine", n);
    if (said.size() > 6 && (said.rfind("millón") == said.size() - 7 || said.rfind("millones") == said.size() - 8)) {
      said += " de";
    }
    for (const std::string& number : {std::to_string(n), grouped(n, "."), grouped(n, "\u00a0"), grouped(n, "\u202f")}) {
      for (const std::string& written : {"\u20ac" + number, number + " \u20ac", number + "\u00a0\u20ac", number + " euros"}) {
        EXPECT_EQ(es::normalize(written), said + " euros") << written;
      }
    }
  }
}

// A hyphen or an en dash between two numbers (bare, times, amounts, measures), glued to both or
// apart from both, is a range said with "a"; telephone numbers and a minus after a space are not.
TEST(SpanishGrammars, RangesOfNumbers) {
  for (const auto& [a, b] : std::vector<std::pair<int64_t, int64_t>>{{2, 5}, {5, 10}, {12, 15}, {20, 30}, {1990, 2000}}) {
    for (const char* dash : {"-", "\u2013", " - ", " \u2013 "}) {
      for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
               {"", ""}, {" personas", " personas"}, {" kg", " kilogramos"}, {" \u20ac", " euros"}, {" %", " por ciento"}}) {
        const std::string text = "de " + std::to_string(a) + dash + std::to_string(b) + written;
        // Before a feminine noun both numbers agree with it ("de mil novecientas noventa a dos mil personas").
        const char* first = written == std::string(" personas") ? "%spellout-cardinal-feminine" : "%spellout-numbering";
        EXPECT_EQ(es::normalize(text), "de " + icu(first, a) + " a " + icu("%spellout-numbering", b) + said) << text;
      }
    }
  }
  expectReadings({
      {"de 9:00-17:30", "de nueve a diecisiete y media"},
      {"123-123-5678", "uno dos tres uno dos tres cinco seis siete ocho"},
      {"0-800-hermano", "cero ochocientos hermano"},
      {"1,2-a", "uno coma dos a"},
      {"5 -10", "cinco menos diez"},
  });
}

// The first number of a pair before a feminine noun or unit agrees with it as the second does
// ("de una a tres horas", "doscientas a trescientas personas"); before a masculine one it keeps its
// plain form, and a score before a word that begins with a unit's letter is no measure.
TEST(SpanishGrammars, PairsBeforeAFeminineNounAgree) {
  const std::vector<std::pair<int64_t, int64_t>> pairs = {{1, 3}, {21, 23}, {200, 300}, {1, 2}, {31, 41}, {500, 700}, {101, 201}};
  for (const auto& [a, b] : pairs) {
    for (const char* link : {"-", "\u2013", " - ", " a ", " y ", " o "}) {
      const std::string said = std::string(link) == " y " ? " y " : std::string(link) == " o " ? " o " : " a ";
      const std::string pair = std::to_string(a) + link + std::to_string(b);
      for (const auto& [written, noun] : std::vector<std::pair<const char*, const char*>>{
               {" personas", " personas"}, {" horas", " horas"}, {" h", " horas"}, {" t", " toneladas"}, {" semanas).", " semanas)."}}) {
        const std::string text = "de " + pair + written;
        EXPECT_EQ(es::normalize(text),
                  "de " + icu("%spellout-cardinal-feminine", a) + said + icu("%spellout-cardinal-feminine", b) + noun)
            << text;
      }
      for (const auto& [written, noun] : std::vector<std::pair<const char*, const char*>>{{" kg", " kilogramos"}, {" libros", " libros"}}) {
        const std::string text = "de " + pair + written;
        std::string second = icu("%spellout-cardinal-masculine", b);
        if (second.size() >= 3 && second.compare(second.size() - 3, 3, "uno") == 0) second.resize(second.size() - 1);
        if (second.size() >= 9 && second.compare(second.size() - 9, 9, "veintiuno") == 0) second = second.substr(0, second.size() - 9) + "veintiún";
        EXPECT_EQ(es::normalize(text), "de " + icu("%spellout-numbering", a) + said + second + noun) << text;
      }
    }
  }
  expectReadings({
      {"El partido quedó 3 a 3 tras 90 minutos.", "El partido quedó tres a tres tras noventa minutos."},
      {"de 21 a 23 hermanos", "de veintiuno a veintitrés hermanos"},
  });
}

// Nine-digit numbers in threes are Spanish telephone numbers, said digit by digit; grouped by
// thousands with points they stay numbers.
// Three or more groups of digits joined by hyphens are a code, read digit by digit, never a
// chain of ranges; a date or a telephone number of such groups keeps its reading.
TEST(SpanishGrammars, DashedChainsAreCodes) {
  const std::vector<std::string> digitWords = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
  for (const std::string& chain : testing::dashedChains(60, 5)) {
    // Day, month and year: a date.
    const int first = std::stoi(chain.substr(0, chain.find('-')));
    if (std::count(chain.begin(), chain.end(), '-') == 2 && chain.find('-') <= 2 && first >= 1 && first <= 31) continue;
    // Three digits and four: a telephone number, and what follows its extension.
    if (chain.find('-') == 3 && chain.find('-', 4) == 8) continue;
    const std::string text = "El código es " + chain + ".";
    EXPECT_EQ(testing::squashed(es::normalize(text)), "elcódigoes" + testing::digitsSaid(chain, digitWords)) << text;
  }
  expectReadings({
      {"ISBN 978-3-16-148410-0", "ISBN nueve siete ocho tres uno seis uno cuatro ocho cuatro uno cero cero"},
      {"10-10-1989", "diez de octubre de mil novecientos ochenta y nueve"},
      {"+1-123-123-5678", "más uno uno dos tres uno dos tres cinco seis siete ocho"},
      {"de 5-10 y 12-14 horas", "de cinco a diez y doce a catorce horas"},
  });
}

TEST(SpanishGrammars, TelephoneNumbersInThrees) {
  static const std::array<const char*, 10> kDigits = {"cero", "uno", "dos", "tres", "cuatro",
                                                      "cinco", "seis", "siete", "ocho", "nueve"};
  uint64_t x = 5;
  for (int i = 0; i < 40; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    std::string digits = std::to_string(6 + (x >> 60) % 4) + std::to_string((x >> 11) % 100'000'000 + 100'000'000).substr(1);
    std::string said;
    for (const char c : digits) said += (said.empty() ? "" : " ") + std::string(kDigits[c - '0']);
    const std::string threes = digits.substr(0, 3) + " " + digits.substr(3, 3) + " " + digits.substr(6);
    EXPECT_EQ(es::normalize("Llama al " + threes + "."), "Llama al " + said + ".") << threes;
    EXPECT_EQ(es::normalize("+34 " + threes), "más treinta y cuatro " + said) << threes;
    // An adverb after the number is no noun it would agree with.
    static const std::array<const char*, 6> kAfter = {" antes de las 9.", " después de comer.",   " ahora mismo.",
                                                      " entonces.",       " además de escribir.", " siempre"};
    const std::string after = kAfter[static_cast<size_t>(i) % kAfter.size()];
    EXPECT_EQ(es::normalize("Llamad al " + threes + after),
              "Llamad al " + said + (after == " antes de las 9." ? " antes de las nueve." : after))
        << threes << after;
  }
  expectReadings({{"912.345.678", "novecientos doce millones trescientos cuarenta y cinco mil seiscientos setenta y ocho"}});
}

// Signs and units after a no-break space or before the sentence's end are read; counted minutes
// and seconds agree; a version's letter is kept.
TEST(SpanishGrammars, SignsAndSpacesAroundUnits) {
  expectReadings({
      {"el 12,5\u00a0%", "el doce coma cinco por ciento"},
      {"el 12,5\u202f%", "el doce coma cinco por ciento"},
      {"Subió un 12,5 %.", "Subió un doce coma cinco por ciento."},
      {"sube un 20 %.", "sube un veinte por ciento."},
      {"+5 %", "más cinco por ciento"},
      {"Pesa 5\u00a0kg.", "Pesa cinco kilogramos."},
      {"1:01:01", "una y un minuto y un segundo"},
      {"5:21:21", "cinco y veintiún minutos y veintiún segundos"},
      {"Usamos Python v2.0.", "Usamos Python v dos punto cero."},
      {"Usamos Python 3.12.", "Usamos Python tres punto doce."},
  });
}

// Sentences of meeting notes: every number, sign and mark read, nothing heard wrongly; a lone
// letter that could be a roman numeral stays a letter but after a name or as the whole text.
TEST(SpanishGrammars, MeetingNotes) {
  expectReadings({
      {"El ticket #4521 sigue abierto.", "El ticket número cuatro mil quinientos veintiuno sigue abierto."},
      {"Estamos en el 2.º puesto detrás de la empresa X.", "Estamos en el segundo puesto detrás de la empresa X."},
      {"Carlos V", "Carlos quinto"},
      {"X", "décimo"},
      {"La próxima reunión es el martes 21/05/2024, de 10:00–11:30.",
       "La próxima reunión es el martes veintiuno de mayo de dos mil veinticuatro, de diez a once y media."},
      {"Según el estudio, el 15-20 % de los clientes no está satisfecho.",
       "Según el estudio, el quince a veinte por ciento de los clientes no está satisfecho."},
      {"Ahora usamos Node 20.11 y Python 3.12.", "Ahora usamos Node veinte punto once y Python tres punto doce."},
      {"La documentación está en https://wiki.empresa.es/q3.",
       "La documentación está en h t t p s dos puntos barra barra w i k i punto e m p r e s a punto e s barra q tres."},
  });
}

// After an article or "día" a day and a month with a slash are a date, every day of every month,
// also before a word that a fraction would count ("del 5/11 pedimos"); two joined as a span are
// dates, the halves and quarters too. The halves, thirds and quarters alone and a slash without an
// article stay fractions.
TEST(SpanishGrammars, DatesAfterAnArticle) {
  static const std::array<const char*, 12> kMonths = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                                      "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
  const std::vector<const char*> after = {"nos vemos.", "pedimos una fianza.", "tienes cita.", "cerramos.",
                                          "hay clases."};
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= 31; day += (month == 3 ? 1 : 7)) {
      const std::string written = std::to_string(day) + "/" + std::to_string(month);
      if (written == "1/2" || written == "1/3" || written == "2/3" || written == "1/4" || written == "3/4") continue;
      const std::string dayWord = day == 1 ? "primero" : icu("%spellout-numbering", day);
      const std::string rest = after[static_cast<size_t>(day + month) % after.size()];
      for (const char* article : {"el", "al", "del", "El", "el día"}) {
        const std::string text = std::string(article) + " " + written + " " + rest;
        EXPECT_EQ(es::normalize(text), std::string(article) + " " + dayWord + " de " + kMonths[month - 1] + " " + rest)
            << text;
      }
    }
  }
  const std::vector<std::pair<const char*, const char*>> spans = {
      {"del", "al"}, {"Del", "hasta el"}, {"desde el", "hasta el"}, {"entre el", "y el"}};
  for (int month = 1; month <= 12; ++month) {
    for (const int day : {1, 2, 3, 15, 28}) {
      const int lastMonth = month % 12 + 1, lastDay = (day * 7) % 31 + 1;
      const auto& [start, join] = spans[static_cast<size_t>(month + day) % spans.size()];
      const auto said = [&](int d, int m) {
        return (d == 1 ? std::string("primero") : icu("%spellout-numbering", d)) + " de " +
               kMonths[static_cast<size_t>(m - 1)];
      };
      const std::string text = std::string("Cerrado ") + start + " " + std::to_string(day) + "/" +
                               std::to_string(month) + " " + join + " " + std::to_string(lastDay) + "/" +
                               std::to_string(lastMonth) + ".";
      EXPECT_EQ(es::normalize(text), std::string("Cerrado ") + start + " " + said(day, month) + " " + join + " " +
                                         said(lastDay, lastMonth) + ".")
          << text;
    }
  }
  expectReadings({
      {"el 3/4 de los votos", "el tres cuartos de los votos"},
      {"Comimos 2/11 de la tarta.", "Comimos dos onceavos de la tarta."},
      {"Añade 3/4 tazas de harina.", "Añade tres cuartos de tazas de harina."},
      {"Del 2/3 de los socios, nada.", "Del dos tercios de los socios, nada."},
  });
}

// Amounts that lost their minus, signs left unread, rates, postal codes, and the period of an
// abbreviation or of "p.m." that also ends the sentence before the next one.
TEST(SpanishGrammars, SignsRatesAndSentenceEnds) {
  for (const int64_t n : sampleNumbers(3, 12, 1000, 31)) {
    const std::string said = icu("%spellout-numbering", n);
    EXPECT_EQ(es::normalize("fue de -" + std::to_string(n) + ",5 millones de \u20ac"),
              "fue de menos " + said + " coma cinco millones de euros")
        << n;
    EXPECT_EQ(es::normalize("cerró con " + std::to_string(n) + ",5 M\u20ac"), "cerró con " + said + " coma cinco millones de euros")
        << n;
    EXPECT_EQ(es::normalize("\u00b1" + std::to_string(n) + " mm"),
              "más menos " + (n == 1 ? std::string("un milímetro") : icu("%spellout-cardinal-masculine", n) + " milímetros"))
        << n;
  }
  const std::vector<std::string> digitWords = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
  for (const int64_t n : sampleNumbers(0, 20, 52000, 37)) {
    const std::string code = std::to_string(101000 + n).substr(1);
    const std::string text = "Calle Mayor 12, " + code + " Madrid.";
    EXPECT_EQ(testing::squashed(es::normalize(text)), "callemayordoce" + testing::digitsSaid(code, digitWords) + "madrid") << text;
  }
  expectReadings({
      {"-2 euros", "menos dos euros"},
      {"1 M\u20ac", "un millón de euros"},
      {"Llamad al +34 912 345 678 ext. 204.",
       "Llamad al más treinta y cuatro nueve uno dos tres cuatro cinco seis siete ocho extensión dos cero cuatro."},
      {"La versión v3.2.0-beta está lista.", "La versión v tres punto dos punto cero beta está lista."},
      {"El pedido 4711-0815-42 llega.", "El pedido cuatro siete uno uno cero ocho uno cinco cuatro dos llega."},
      {"El ticket JIRA-1234 bloquea la A-7 desde el COVID-19.",
       "El ticket JIRA mil doscientos treinta y cuatro bloquea la A siete desde el COVID diecinueve."},
      {"El alquiler es de 1.800 \u20ac/mes.", "El alquiler es de mil ochocientos euros por mes."},
      {"libros, revistas, etc. Luego salimos.", "libros, revistas, etcétera. Luego salimos."},
      {"La cita es a las 10 p.m. Después hablamos.", "La cita es a las diez de la noche. Después hablamos."},
      {"La cita es a las 10 p.m. y luego cenamos.", "La cita es a las diez de la noche y luego cenamos."},
  });
}

TEST(SpanishGrammars, TextWithoutNumbersComesBackAsWritten) {
  for (const char* text : {"¿Qué tal? ¡Muy bien!", "aalbaek", "el niño (pequeño) -- «dijo» sí; no: fin.",
                           "a+b=c [x] {y} <z> #tema", "¿Sí?... >> fin", ""}) {
    EXPECT_EQ(es::normalize(text), text) << text;
  }
}

// A zone's offset is said with its sign, after a time and apart from one ("(UTC+1)").
TEST(SpanishGrammars, ZoneOffsets) {
  for (const char* zone : {"UTC", "GMT", "CET"}) {
    for (int64_t h = 0; h <= 14; ++h) {
      for (const auto& [sign, said] : std::vector<std::pair<std::string, std::string>>{{"+", "más"}, {"-", "menos"}}) {
        const std::string offset = zone + sign + std::to_string(h);
        const std::string zoneSaid = testing::squashed(zone) + said + testing::squashed(icu("%spellout-numbering", h));
        const std::string apart = "La reunión de las 10:00 (" + offset + ") se cancela";
        EXPECT_EQ(testing::squashed(es::normalize(apart)), "lareunióndelasdiez" + zoneSaid + "secancela") << apart;
      }
    }
  }
  expectReadings({{"La reunión de las 10:00 (UTC+1) se cancela.", "La reunión de las diez (u t c más uno) se cancela."}});
}

// A number that ends in a scale word takes "de" before its noun ("un millón de usuarios"); any
// other does not. "5 €/100 g": a price per a number of a unit, which agrees with it.
TEST(SpanishGrammars, ScalesBeforeNounsAndRatesPerCount) {
  for (const int64_t n : sampleNumbers(30, 40, 999'999, 41)) {
    const int64_t millions = (n + 1) * 1'000'000;
    std::string written = std::to_string(millions);
    for (int at = static_cast<int>(written.size()) - 3; at > 0; at -= 3) written.insert(static_cast<size_t>(at), ".");
    const std::string text = "Ya tenemos " + written + " usuarios y " + std::to_string(millions + 5) + " descargas.";
    EXPECT_EQ(testing::squashed(es::normalize(text)),
              "yatenemos" + testing::squashed(icu("%spellout-cardinal-masculine", millions)) + "deusuariosy" +
                  testing::squashed(icu("%spellout-cardinal-feminine", millions + 5)) + "descargas")
        << text;
  }
  for (const int64_t n : sampleNumbers(30, 40, 9997, 43)) {
    const int64_t count = n + 2;
    const std::string grams = "Cuesta 5 \u20ac/" + std::to_string(count) + " g hoy";
    EXPECT_EQ(testing::squashed(es::normalize(grams)),
              "cuestacincoeurospor" + testing::squashed(icu("%spellout-cardinal-masculine", count)) + "gramoshoy")
        << grams;
    const std::string hours = "Cuesta 5 \u20ac/" + std::to_string(count) + " horas hoy";
    EXPECT_EQ(testing::squashed(es::normalize(hours)),
              "cuestacincoeurospor" + testing::squashed(icu("%spellout-cardinal-feminine", count)) + "horashoy")
        << hours;
  }
  expectReadings({
      {"Ya tenemos 1.000.000 usuarios.", "Ya tenemos un millón de usuarios."},
      {"Tenemos 2.500.000 usuarios.", "Tenemos dos millones quinientos mil usuarios."},
      {"El jamón cuesta 5 €/100 g.", "El jamón cuesta cinco euros por cien gramos."},
      {"El informe tiene 120 págs. Luego vamos.", "El informe tiene ciento veinte páginas. Luego vamos."},
  });
}

// "1 € = 1,08 $": an equals sign between amounts is said "igual a"; "40 m x 25 m" "por"; rates of
// bits per second are units.
TEST(SpanishGrammars, EqualsSizesAndBitRates) {
  for (const int64_t n : sampleNumbers(0, 30, 99'999, 59)) {
    const int64_t a = n + 2, b = (n * 13) % 999 + 2;
    const std::string money = "Cambio: " + std::to_string(a) + " \u20ac = " + std::to_string(b) + " $ hoy";
    EXPECT_EQ(testing::squashed(es::normalize(money)),
              "cambio" + testing::squashed(icu("%spellout-cardinal-masculine", a)) + "eurosiguala" +
                  testing::squashed(icu("%spellout-cardinal-masculine", b)) + "dólareshoy")
        << money;
    const std::string size = "Mide " + std::to_string(a) + " m x " + std::to_string(b) + " m hoy";
    EXPECT_EQ(testing::squashed(es::normalize(size)),
              "mide" + testing::squashed(icu("%spellout-cardinal-masculine", a)) + "metrospor" +
                  testing::squashed(icu("%spellout-cardinal-masculine", b)) + "metroshoy")
        << size;
  }
  expectReadings({
      {"La conexión es de 100 Mbit/s.", "La conexión es de cien megabits por segundo."},
      {"Sube a 1 Gbit/s.", "Sube a un gigabit por segundo."},
  });
}

// A landline with its area code in brackets, the rest grouped by two, is read digit by digit.
TEST(SpanishGrammars, AreaCodesInBrackets) {
  const std::vector<std::string> digitWords = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
  for (const int64_t n : sampleNumbers(0, 40, 10'000'000, 67)) {
    const std::string d = std::to_string(910'000'000 + n * 7 % 90'000'000);
    const std::string two = "(" + d.substr(0, 2) + ") " + d.substr(2, 3) + " " + d.substr(5, 2) + " " + d.substr(7, 2);
    const std::string three = "(" + d.substr(0, 3) + ") " + d.substr(3, 2) + " " + d.substr(5, 2) + " " + d.substr(7, 2);
    for (const std::string& number : {two, three}) {
      const std::string text = "Llamad al " + number + " hoy";
      EXPECT_EQ(testing::squashed(es::normalize(text)), "llamadal" + testing::digitsSaid(d, digitWords) + "hoy") << text;
    }
  }
}

// "2024/25": a year and the next one's last two digits, no fraction; "½" before a noun agrees.
TEST(SpanishGrammars, YearAndNextAndHalves) {
  for (int64_t y = 1900; y <= 2098; y += 7) {
    const int64_t next = (y + 1) % 100;
    const std::string text = "El curso " + std::to_string(y) + "/" + (next < 10 ? "0" : "") + std::to_string(next) + " fue así.";
    EXPECT_EQ(testing::squashed(es::normalize(text)),
              "elcurso" + testing::squashed(icu("%spellout-numbering", y)) + (next < 10 ? "cero" : "") +
                  testing::squashed(icu("%spellout-numbering", next)) + "fueasí")
        << text;
  }
  expectReadings({
      {"Llegad ½ hora antes.", "Llegad media hora antes."},
      {"Compra ½ kilo de pan.", "Compra medio kilo de pan."},
  });
}

// A rate's "pers." is read ("por persona", "por dos personas"), and where it ends the text or a
// sentence before a capital its period is the sentence's too; before a word it is no full stop.
TEST(SpanishGrammars, RatePerPersonEndingASentence) {
  int i = 0;
  for (const int64_t n : sampleNumbers(0, 12, 999, 1855)) {
    if (n < 2 || n % 10 == 1) continue;  // "veintiún euros"
    const std::string amount = std::to_string(n), said = icu("%spellout-cardinal-masculine", n) + " euros";
    const std::string before = (i++ % 2 == 0) ? "Menú a " : "";
    EXPECT_EQ(es::normalize(before + amount + " €/pers."), before + said + " por persona.") << n;
    EXPECT_EQ(es::normalize(before + amount + " €/pers. Gracias."), before + said + " por persona. Gracias.") << n;
    EXPECT_EQ(es::normalize(before + amount + " €/pers. a mediodía"), before + said + " por persona a mediodía") << n;
    EXPECT_EQ(es::normalize(before + amount + " €/2 pers."), before + said + " por dos personas.") << n;
  }
  EXPECT_EQ(es::normalize("Cuota 12 €/mes."), "Cuota doce euros por mes.");
}

// An industrial estate's "Pol. Ind." is read whole ("polígono industrial"), as are the other
// parts of an address written short; "Pol" without its period is a name.
TEST(SpanishGrammars, IndustrialEstateAndAddressAbbreviations) {
  const std::vector<std::pair<std::string, std::string>> parts = {{"Pol. Ind.", "polígono industrial"},
                                                                  {"pol. ind.", "polígono industrial"},
                                                                  {"Avda.", "avenida"},
                                                                  {"Ctra.", "carretera"},
                                                                  {"C/", "calle"},
                                                                  {"Urb.", "urbanización"}};
  for (const auto& [written, said] : parts) {
    EXPECT_EQ(es::normalize("Recogida en " + written + " Las Lomas, nave 12"),
              "Recogida en " + said + " Las Lomas, nave doce")
        << written;
    EXPECT_EQ(es::normalize("Está en la " + written + " Sur."), "Está en la " + said + " Sur.") << written;
  }
  EXPECT_EQ(es::normalize("Pol. 7, parcela 12"), "polígono siete, parcela doce");
  EXPECT_EQ(es::normalize("Pol tiene 3 años"), "Pol tiene tres años");
}

// Sentences of meeting notes written apart from every other case, in the forms writers use: no
// digit lost or doubled, no sign left unread, nothing a listener would take wrongly.
TEST(SpanishGrammars, WrittenMeetingNotes) {
  expectReadings({
      {"El portátil cuesta 1.299,99 € con IVA.",
       "El portátil cuesta mil doscientos noventa y nueve euros noventa y nueve céntimos con IVA."},
      {"Calculamos unos 12.500 euros por trimestre.",
       "Calculamos unos doce mil quinientos euros por trimestre."},
      {"La suscripción cuesta 9,90 €/mes.",
       "La suscripción cuesta nueve euros noventa céntimos por mes."},
      {"La licencia sale a 49 € por usuario y año.",
       "La licencia sale a cuarenta y nueve euros por usuario y año."},
      {"Hay que entregarlo antes del 15/01/2025.",
       "Hay que entregarlo antes del quince de enero de dos mil veinticinco."},
      {"La reunión se movió al 3 de abril.",
       "La reunión se movió al tres de abril."},
      {"El 1 de mayo la oficina está cerrada.",
       "El primero de mayo la oficina está cerrada."},
      {"Nos vemos el lunes 7 de octubre a las 14:00.",
       "Nos vemos el lunes siete de octubre a las catorce."},
      {"La fecha límite es el 30-06-2025.",
       "La fecha límite es el treinta de junio de dos mil veinticinco."},
      {"La llamada empieza a las 9:15 h.",
       "La llamada empieza a las nueve y cuarto."},
      {"El horario de atención es de 13:00 a 14:30.",
       "El horario de atención es de trece a catorce y media."},
      {"Empezamos a las 8.30.",
       "Empezamos a las ocho y media."},
      {"El webinar es de 16:00–17:30.",
       "El webinar es de dieciséis a diecisiete y media."},
      {"La reunión de las 10:00 (UTC+1) se cancela.",
       "La reunión de las diez (u t c más uno) se cancela."},
      {"Necesitamos 3-5 días para la migración.",
       "Necesitamos tres a cinco días para la migración."},
      {"La tabla tiene 20–25 columnas.",
       "La tabla tiene veinte a veinticinco columnas."},
      {"El servidor usa Ubuntu 22.04.",
       "El servidor usa Ubuntu veintidós punto cero cuatro."},
      {"Actualizad a la versión 2.4.1, por favor.",
       "Actualizad a la versión dos punto cuatro punto uno, por favor."},
      {"Llámame al 612 345 678.",
       "Llámame al seis uno dos tres cuatro cinco seis siete ocho."},
      {"El teléfono de soporte es +34 91 123 45 67.",
       "El teléfono de soporte es más treinta y cuatro nueve uno uno dos tres cuatro cinco seis siete."},
      {"Mi fijo es el 91 555 12 34.",
       "Mi fijo es el nueve uno cinco cinco cinco uno dos tres cuatro."},
      {"La dirección es Calle Mayor 42, 28013 Madrid.",
       "La dirección es Calle Mayor cuarenta y dos, dos ocho cero uno tres Madrid."},
      {"Estamos en la 4.ª planta, sala 4.17.",
       "Estamos en la cuarta planta, sala cuatro punto diecisiete."},
      {"El paquete pesa 2,5 kg.",
       "El paquete pesa dos coma cinco kilogramos."},
      {"La sala tiene 35 m² y 3 m de alto.",
       "La sala tiene treinta y cinco metros cuadrados y tres metros de alto."},
      {"El recorrido es de 12,3 km.",
       "El recorrido es de doce coma tres kilómetros."},
      {"La batería dura unas 8 h.",
       "La batería dura unas ocho horas."},
      {"El archivo pesa 250 MB.",
       "El archivo pesa doscientos cincuenta megabytes."},
      {"La temperatura de la sala de servidores fue de 27 °C.",
       "La temperatura de la sala de servidores fue de veintisiete grados celsius."},
      {"Consumimos 120 kWh al mes.",
       "Consumimos ciento veinte kilovatios hora al mes."},
      {"Quedó 2.º en el concurso.",
       "Quedó segundo en el concurso."},
      {"Es ya el 5.º intento.",
       "Es ya el quinto intento."},
      {"En el 3.er trimestre fue mejor.",
       "En el tercer trimestre fue mejor."},
      {"Es la 1.ª vez que pasa.",
       "Es la primera vez que pasa."},
      {"Ya tenemos 1.250.000 descargas.",
       "Ya tenemos un millón doscientas cincuenta mil descargas."},
      {"Ya tenemos 1.000.000 usuarios.",
       "Ya tenemos un millón de usuarios."},
      {"La facturación subió a 4,2 millones de €.",
       "La facturación subió a cuatro coma dos millones de euros."},
      {"El presupuesto es de 2.000 millones de euros.",
       "El presupuesto es de dos mil millones de euros."},
      {"En total fueron 18.340 participantes.",
       "En total fueron dieciocho mil trescientos cuarenta participantes."},
      {"Los detalles están en https://intranet.empresa.es/proyectos/alfa.",
       "Los detalles están en h t t p s dos puntos barra barra i n t r a n e t punto e m p r e s a punto e s barra p r o y e c t o s barra a l f a."},
      {"Escribid a maria.lopez@empresa.es.",
       "Escribid a m a r i a punto l o p e z arroba e m p r e s a punto e s."},
      {"La documentación está en www.ejemplo.org/ayuda.",
       "La documentación está en w w w punto e j e m p l o punto o r g barra a y u d a."},
      {"La cuota es del 12,5 %.",
       "La cuota es del doce coma cinco por ciento."},
      {"Es un 0,5 % menos que el año pasado.",
       "Es un cero coma cinco por ciento menos que el año pasado."},
      {"Unos 3/4 de los encuestados están contentos.",
       "Unos tres cuartos de los encuestados están contentos."},
      {"Solo se ha gastado 1/3 del presupuesto.",
       "Solo se ha gastado un tercio del presupuesto."},
      {"La pizza costó 12,50 € y la bebida 3,20 €.",
       "La pizza costó doce euros cincuenta céntimos y la bebida tres euros veinte céntimos."},
      {"Cobra 2.750,00 € brutos.",
       "Cobra dos mil setecientos cincuenta euros brutos."},
      {"El jamón cuesta 5 €/100 g.",
       "El jamón cuesta cinco euros por cien gramos."},
      {"El tren sale a las 7:42 del andén 5.",
       "El tren sale a las siete y cuarenta y dos del andén cinco."},
      {"Del 12 al 16 de agosto estoy de vacaciones.",
       "Del doce al dieciséis de agosto estoy de vacaciones."},
      {"La presentación tiene 24 diapositivas.",
       "La presentación tiene veinticuatro diapositivas."},
      {"En 1999 todavía no teníamos servidor.",
       "En mil novecientos noventa y nueve todavía no teníamos servidor."},
      {"El cliente tiene un 15 % de descuento sobre 2.000 €.",
       "El cliente tiene un quince por ciento de descuento sobre dos mil euros."},
      {"La cita es el martes 12/11/2024 a las 10:30 h.",
       "La cita es el martes doce de noviembre de dos mil veinticuatro a las diez y media."},
      {"Edificio B, 2.ª planta, despacho 214.",
       "Edificio B, segunda planta, despacho doscientos catorce."},
      {"El vuelo sale a las 18:45 hora peninsular.",
       "El vuelo sale a las dieciocho y cuarenta y cinco hora peninsular."},
      {"Llegamos a las 23:15 y nos fuimos a la 1:30.",
       "Llegamos a las veintitrés y cuarto y nos fuimos a la una y media."},
      {"Son las 12:00 del mediodía.",
       "Son las doce del mediodía."},
      {"El precio por kilo es de 3,49 $.",
       "El precio por kilo es de tres dólares cuarenta y nueve centavos."},
      {"Nos costó 0,99 € la unidad.",
       "Nos costó noventa y nueve céntimos la unidad."},
      {"Vale 1.500 dólares.",
       "Vale mil quinientos dólares."},
      {"La Sra. García llega el 2 de junio.",
       "La señora García llega el dos de junio."},
      {"Pagamos 45,5 € por persona.",
       "Pagamos cuarenta y cinco euros cincuenta céntimos por persona."},
      {"El capítulo 7 empieza en la pág. 34.",
       "El capítulo siete empieza en la página treinta y cuatro."},
      {"La velocidad máxima es 120 km/h.",
       "La velocidad máxima es ciento veinte kilómetros por hora."},
      {"El cambio está en 1 € = 1,08 $.",
       "El cambio está en un euro igual a un dólar ocho centavos."},
      {"El equipo tiene 12 personas.",
       "El equipo tiene doce personas."},
      {"La encuesta fue del 01/02 al 15/02/2025.",
       "La encuesta fue del primero de febrero al quince de febrero de dos mil veinticinco."},
      {"La oferta vale hasta el 31/3.",
       "La oferta vale hasta el treinta y uno de marzo."},
      {"El aparato necesita 230 V y 16 A.",
       "El aparato necesita doscientos treinta voltios y dieciséis amperios."},
      {"La conexión es de 100 Mbit/s.",
       "La conexión es de cien megabits por segundo."},
      {"Atendemos de 9 a 12 y de 13 a 17 h.",
       "Atendemos de nueve a doce y de trece a diecisiete horas."},
      {"La versión 3.0.1 corrige 14 errores.",
       "La versión tres punto cero punto uno corrige catorce errores."},
      {"El descuento es del 10 % a partir de 500 €.",
       "El descuento es del diez por ciento a partir de quinientos euros."},
      {"La nave mide 40 m x 25 m.",
       "La nave mide cuarenta metros por veinticinco metros."},
      {"Nació en 1985.",
       "Nació en mil novecientos ochenta y cinco."},
      {"Eso fue en los años 90.",
       "Eso fue en los años noventa."},
      {"Llama al 112.",
       "Llama al ciento doce."},
      {"En 2030 queremos ser neutrales.",
       "En dos mil treinta queremos ser neutrales."},
      {"La sesión es de 10:30 a 12:00.",
       "La sesión es de diez y media a doce."},
      {"Los costes están entre 5.000 y 7.500 €.",
       "Los costes están entre cinco mil y siete mil quinientos euros."},
      {"La temperatura bajó a -5 °C.",
       "La temperatura bajó a menos cinco grados celsius."},
      {"La respuesta llegó tras 2 semanas.",
       "La respuesta llegó tras dos semanas."},
      {"Mira el punto 3.2 del orden del día.",
       "Mira el punto tres punto dos del orden del día."},
      {"El acta del 3 de septiembre ya está.",
       "El acta del tres de septiembre ya está."},
      {"Cuesta 19,99 $ al mes.",
       "Cuesta diecinueve dólares noventa y nueve centavos al mes."},
      {"Mi número: 91-234-56-78",
       "Mi número: nueve uno dos tres cuatro cinco seis siete ocho"},
      {"El servidor tiene la IP 192.168.0.12.",
       "El servidor tiene la IP uno nueve dos punto uno seis ocho punto cero punto uno dos."},
      {"Vive en la calle Goya 7, 3.º B.",
       "Vive en la calle Goya siete, tercero B."},
      {"La entrega llega en 3-4 días laborables.",
       "La entrega llega en tres a cuatro días laborables."},
      {"Somos los n.º 1 del mercado.",
       "Somos los número uno del mercado."},
      {"Hemos vendido 21 licencias y 21 equipos.",
       "Hemos vendido veintiuna licencias y veintiún equipos."},
      {"Son 200 páginas y 300 documentos.",
       "Son doscientas páginas y trescientos documentos."},
      {"Faltan 1.500 € para el objetivo.",
       "Faltan mil quinientos euros para el objetivo."},
      {"El vuelo IB 3170 sale a las 7:05.",
       "El vuelo IB tres mil ciento setenta sale a las siete y cinco."},
      {"Hay 3 reuniones el 5/6.",
       "Hay tres reuniones el cinco de junio."},
      {"Sube un 2,5 % interanual.",
       "Sube un dos coma cinco por ciento interanual."},
      {"Las entradas cuestan 10–20 €.",
       "Las entradas cuestan diez a veinte euros."},
      {"Trabajamos de 9.00 a 17.00 h.",
       "Trabajamos de nueve a diecisiete."},
      {"El curso es el 3 y 4 de mayo.",
       "El curso es el tres y cuatro de mayo."},
      {"Las ventas subieron un +5 %.",
       "Las ventas subieron un más cinco por ciento."},
      {"Es 1,5 veces más grande.",
       "Es una coma cinco veces más grande."},
      {"Buscamos un piso de 3 habitaciones.",
       "Buscamos un piso de tres habitaciones."},
      {"Estamos en el top 3.",
       "Estamos en el top tres."},
      {"El curso 2024/25 empieza pronto.",
       "El curso dos mil veinticuatro veinticinco empieza pronto."},
      {"Tel.: +34 91 123 45 67",
       "teléfono: más treinta y cuatro nueve uno uno dos tres cuatro cinco seis siete"},
      {"La reunión dura aprox. 20 min.",
       "La reunión dura aproximadamente veinte minutos."},
      {"Fueron un 20-30 % menos.",
       "Fueron un veinte a treinta por ciento menos."},
      {"La batería está al 80 %.",
       "La batería está al ochenta por ciento."},
      {"Llegad ½ hora antes.",
       "Llegad media hora antes."},
      {"Estamos en el puesto n.º 1.",
       "Estamos en el puesto número uno."},
      {"La factura de 1.234,50 € está pagada.",
       "La factura de mil doscientos treinta y cuatro euros cincuenta céntimos está pagada."},
      {"El contrato va del 01/01/2025 al 31/12/2026.",
       "El contrato va del primero de enero de dos mil veinticinco al treinta y uno de diciembre de dos mil veintiséis."},
      {"Mide 1,85 m y pesa 80 kg.",
       "Mide uno coma ochenta y cinco metros y pesa ochenta kilogramos."},
      {"La oficina abre de lunes a viernes de 8 a 18 h.",
       "La oficina abre de lunes a viernes de ocho a dieciocho horas."},
      {"La presentación ocupa 15 MB.",
       "La presentación ocupa quince megabytes."},
      {"El vuelo IB 456 aterriza a las 22:10.",
       "El vuelo IB cuatrocientos cincuenta y seis aterriza a las veintidós y diez."},
      {"Hay 2.345 empleados en 12 países.",
       "Hay dos mil trescientos cuarenta y cinco empleados en doce países."},
      {"El 25 % de 200 es 50.",
       "El veinticinco por ciento de doscientos es cincuenta."},
      {"Pagamos 1.200 €/mes de alquiler.",
       "Pagamos mil doscientos euros por mes de alquiler."},
  });
}

// Variants of the classes' written forms beyond the cases they were built from: other numbers,
// months, units, currencies, layouts and places in a sentence, each read by the class's convention.
TEST(SpanishGrammars, VariantsOfEachClass) {
  testing::VariantTally tally("es");
  const auto say = [](const std::string& text) { return es::normalize(text); };
  const auto number = [](int64_t n) { return icu("%spellout-numbering", n); };
  const std::vector<std::string> places = {"%", "Es %.", "Desde % hasta hoy."};
  const auto placed = [](const std::string& place, const std::string& x) {
    const auto at = place.find('%');
    return place.substr(0, at) + x + place.substr(at + 1);
  };
  // An abbreviation's period at the end of a sentence is the sentence's too: no place adds another.
  // `periodEnds`: that period is written again at the end of the text.
  const auto checkPlaced = [&](const std::string& cls, const std::string& written, const std::string& said,
                               bool periodEnds = false) {
    for (const auto& place : places) {
      if (written.back() == '.' && place.back() == '.') continue;
      const bool last = periodEnds && written.back() == '.' && place.back() == '%';
      tally.check(cls, placed(place, written), say(placed(place, written)), placed(place, said) + (last ? "." : ""));
    }
  };

  static const std::array<const char*, 12> kMonths = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                                      "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
  const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  for (int month = 1; month <= 12; ++month) {
    const std::string name = kMonths[month - 1];
    const std::string abbreviation = month == 9 ? "sept" : name.substr(0, 3);
    const int day = 1 + (month * 7) % 28, year = 1900 + (month * 37) % 130;
    const std::string dayWords = day == 1 ? "primero" : number(day), d = std::to_string(day), y = std::to_string(year);
    for (const std::string& written : {d + " " + abbreviation, d + " " + abbreviation + ".", d + " de " + abbreviation + ".",
                                       d + " de " + name})
      checkPlaced("date", written, dayWords + " de " + name, true);
    // The period of a month abbreviated at the end of the text ends the sentence too.
    tally.check("date", "Fue el " + d + " " + abbreviation + ".", say("Fue el " + d + " " + abbreviation + "."),
                "Fue el " + dayWords + " de " + name + ".");
    static const std::array<const char*, 12> kRoman = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
    for (const std::string& written : {d + "-" + abbreviation + "-" + y, d + " " + abbreviation + " " + y,
                                       d + "-" + kRoman[month - 1] + "-" + y, d + "." + kRoman[month - 1] + "." + y})
      checkPlaced("date", written, dayWords + " de " + name + " de " + number(year));
    for (const std::string& written : {y + "-" + two(month), two(month) + "/" + y, name + " de " + y})
      checkPlaced("date", written, name + " de " + number(year));
  }
  // A year and the next two digits is a season, not a month.
  for (const int year : {1989, 2009, 2010, 2011}) {
    const std::string written = "la temporada " + std::to_string(year) + "-" + two((year + 1) % 100);
    tally.check("date", written, say(written), "la temporada " + number(year) + " a " + number((year + 1) % 100));
  }
  for (const char* season : {"2000-01", "2001-02", "2005-06"})
    EXPECT_EQ(say(season).find(" de "), std::string::npos) << season << ": " << say(season);
  for (const auto& [era, said] : std::vector<std::pair<std::string, std::string>>{
           {"a. c.", "antes de cristo"}, {"a.C.", "antes de cristo"}, {"d. c.", "después de cristo"},
           {"d.C.", "después de cristo"}, {"a. e. c.", "antes de la era común"}}) {
    for (const int64_t n : {5, 44, 300, 1200, 10000}) {
      const std::string written = (n == 10000 ? std::string("10.000") : std::to_string(n)) + " " + era;
      tally.check("date", written, say(written), number(n) + " " + said);
    }
  }
  for (const auto& [roman, n] : std::vector<std::pair<std::string, int64_t>>{{"iv", 4}, {"xii", 12}, {"xviii", 18}, {"XX", 20}, {"xxi", 21}}) {
    checkPlaced("date", "siglo " + roman, "siglo " + number(n));
  }

  const auto hour = [](int h) { return icu("%spellout-cardinal-feminine", h); };
  for (int h = 0; h <= 23; ++h) {
    const int m = (h * 13 + 2) % 60;
    const std::string minutes = m == 0 ? "" : m == 15 ? " y cuarto" : m == 30 ? " y media" : " y " + number(m);
    for (const std::string& written : {std::to_string(h) + ":" + two(m), two(h) + ":" + two(m), two(h) + "." + two(m) + " h"})
      checkPlaced("time", written, hour(h) + minutes);
    for (const auto& [zone, said] : std::vector<std::pair<std::string, std::string>>{
             {"utc", "u t c"}, {"gmt", "g m t"}, {"cet", "c e t"}, {"UTC", "u t c"}, {"clt", "hora estándar de chile"}}) {
      checkPlaced("time", two(h) + ":" + two(m) + " " + zone, hour(h) + minutes + " " + said);
    }
    if (h >= 1 && h <= 11) {
      checkPlaced("time", std::to_string(h) + ":" + two(m) + " a.m.", hour(h) + minutes + " de la mañana");
      checkPlaced("time", std::to_string(h) + ":" + two(m) + " p.m.", hour(h) + minutes + (h >= 8 ? " de la noche" : " de la tarde"));
    }
  }

  const std::vector<std::string> digitWords = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
  const auto digits = [&](const std::string& text) {
    std::string out;
    for (const char c : text) {
      if (c < '0' || c > '9') continue;
      if (!out.empty()) out += ' ';
      out += digitWords[static_cast<size_t>(c - '0')];
    }
    return out;
  };
  uint64_t x = 71;
  for (int i = 0; i < 12; ++i) {
    const std::string a = testing::randomDigits(x, 3, 3), b = testing::randomDigits(x, 3, 3), c = testing::randomDigits(x, 4, 4);
    const std::string ext = testing::randomDigits(x, 1, 3);
    for (const std::string& written : {a + "-" + b + "-" + c, "(" + a + ") " + b + "-" + c, a + " " + b + " " + c}) {
      checkPlaced("telephone", written, digits(written));
      checkPlaced("telephone", "+58 " + written, "más cincuenta y ocho " + digits(written));
      checkPlaced("telephone", written + " ext. " + ext, digits(written) + " extensión " + digits(ext));
    }
    // An area code with its leading zero before one group; a service prefix, also with an extension.
    const std::string area = "0" + testing::randomDigits(x, 2, 3) + "-" + testing::randomDigits(x, 7, 7);
    checkPlaced("telephone", area, digits(area));
    checkPlaced("telephone", "1-800-" + b + "-" + c + " ext. " + ext,
                "uno ochocientos " + digits(b + c) + " extensión " + digits(ext));
    checkPlaced("telephone", "0800-" + b + "-" + c, "cero ochocientos " + digits(b + c));
    // Nine digits in one run after a word for a telephone.
    const std::string run = std::string(1, static_cast<char>('6' + i % 4)) + testing::randomDigits(x, 8, 8);
    for (const auto& [word, said] : std::vector<std::pair<std::string, std::string>>{
             {"teléfono ", "teléfono "}, {"Tel.: ", "teléfono: "}, {"móvil ", "móvil "}, {"Móvil: ", "Móvil: "}})
      checkPlaced("telephone", word + run, said + digits(run));
    const std::string spanish = "9" + testing::randomDigits(x, 2, 2) + " " + b + " " + c.substr(0, 3);
    checkPlaced("telephone", spanish, digits(spanish));
    checkPlaced("telephone", "+34 " + spanish, "más treinta y cuatro " + digits(spanish));
  }

  const auto spell = [&](const std::string& label) {
    std::string out;
    for (const char ch : label) {
      if (!out.empty()) out += ' ';
      out += ch >= '0' && ch <= '9' ? digitWords[static_cast<size_t>(ch - '0')] : std::string(1, ch);
    }
    return out;
  };
  const std::vector<std::string> users = {"abc", "jkl", "xy7", "qrs12", "mk", "lopez"};
  const std::vector<std::pair<std::string, std::string>> domains = {
      {"com", "com"}, {"es", "e s"}, {"mx", "m x"}, {"org", "o r g"}, {"com.ar", "com punto a r"}};
  for (size_t i = 0; i < users.size(); ++i) {
    for (size_t d = 0; d < domains.size(); ++d) {
      const auto& [domain, domainSaid] = domains[(d + i) % domains.size()];
      const std::string& host = users[(i + d + 1) % users.size()];
      checkPlaced("electronic", users[i] + "@" + host + "." + domain,
                  spell(users[i]) + " arroba " + spell(host) + " punto " + domainSaid);
      checkPlaced("electronic", "www." + host + "." + domain, "w w w punto " + spell(host) + " punto " + domainSaid);
      const std::string country = {static_cast<char>('a' + (i * 7 + d * 3) % 26), static_cast<char>('a' + (i * 5 + d * 11) % 26)};
      checkPlaced("electronic", host + ".com." + country, spell(host) + " punto com punto " + spell(country));
      checkPlaced("electronic", "https://www." + host + "." + domain + "/" + users[i],
                  "h t t p s dos puntos barra barra w w w punto " + spell(host) + " punto " + domainSaid + " barra " + spell(users[i]));
    }
    for (const std::string& handle : {"@" + users[i] + "x", "@" + users[i] + "_" + users[(i + 2) % users.size()],
                                      "@" + users[i] + "." + users[(i + 3) % users.size()]}) {
      std::string handleSaid = "arroba";
      for (const char ch : handle.substr(1)) {
        handleSaid += " ";
        handleSaid += ch == '_' ? "guion bajo" : ch == '.' ? "punto" : spell(std::string(1, ch));
      }
      tally.check("electronic", handle, say(handle), handleSaid);
    }
  }

  struct Unit {
    std::vector<std::string> written;
    const char* one;
    const char* many;
    bool feminine;
  };
  const std::vector<Unit> units = {
      {{"m"}, "metro", "metros", false},          {{"km"}, "kilómetro", "kilómetros", false},
      {{"kg"}, "kilogramo", "kilogramos", false},  {{"g"}, "gramo", "gramos", false},
      {{"l"}, "litro", "litros", false},           {{"ml"}, "mililitro", "mililitros", false},
      {{"h"}, "hora", "horas", true},              {{"s"}, "segundo", "segundos", false},
      {{"mph"}, "milla por hora", "millas por hora", true},
      {{"km/h", "kph"}, "kilómetro por hora", "kilómetros por hora", false},
      {{"m\u00b2"}, "metro cuadrado", "metros cuadrados", false},
      {{"m\u00b3"}, "metro cúbico", "metros cúbicos", false},
      {{"\u00b0 c", "\u00b0c"}, "grado centígrado", "grados centígrados", false},
      {{"\u00b0C", "\u00b0 C"}, "grado celsius", "grados celsius", false},
      {{"\u00b0F", "\u00b0 F", "\u00b0f", "\u00b0 f"}, "grado fahrenheit", "grados fahrenheit", false},
      {{"W", "w"}, "vatio", "vatios", false},      {{"kW", "kw"}, "kilovatio", "kilovatios", false},
      {{"V", "v"}, "voltio", "voltios", false},    {{"GB"}, "gigabyte", "gigabytes", false},
      {{"t"}, "tonelada", "toneladas", true},
  };
  const std::vector<int64_t> amounts = sampleNumbers(0, 40, 9'999, 83);
  for (size_t u = 0; u < units.size(); ++u) {
    for (size_t w = 0; w < units[u].written.size(); ++w) {
      const auto& unit = units[u];
      const int64_t n = amounts[(u * 5 + w) % amounts.size()] + 2;
      const std::string gender = unit.feminine ? "%spellout-cardinal-feminine" : "%spellout-cardinal-masculine";
      checkPlaced("measure", std::to_string(n) + " " + unit.written[w], icu(gender.c_str(), n) + " " + unit.many);
      tally.check("measure", "1 " + unit.written[w], say("1 " + unit.written[w]), std::string(unit.feminine ? "una " : "un ") + unit.one);
      tally.check("measure", "-" + std::to_string(n) + " " + unit.written[w], say("-" + std::to_string(n) + " " + unit.written[w]),
                  "menos " + icu(gender.c_str(), n) + " " + unit.many);
    }
  }

  // A unit that is also a word ("2020 ha sido") is read only at the end of a phrase.
  for (const int64_t n : {2, 35, 480, 2269}) {
    const std::string area = std::to_string(n) + " ha";
    const std::string said = icu("%spellout-cardinal-feminine", n) + " hectáreas";
    tally.check("measure", area, say(area), said);
    tally.check("measure", "Son " + area + ".", say("Son " + area + "."), "Son " + said + ".");
    tally.check("measure", "-" + area, say("-" + area), "menos " + said);
  }

  struct Currency {
    std::vector<std::string> written;
    const char* one;
    const char* many;
  };
  const std::vector<Currency> currencies = {
      {{"\u20ac", "eur", "EUR"}, "euro", "euros"},    {{"$"}, "dólar", "dólares"},
      {{"usd", "US$"}, "dólar estadounidense", "dólares estadounidenses"},
      {{"\u00a3", "gbp"}, "libra", "libras"},          {{"mxn", "MXN"}, "peso mexicano", "pesos mexicanos"},
      {{"VES"}, "bolívar", "bolívares"},        {{"cop"}, "peso colombiano", "pesos colombianos"},
  };
  for (size_t c = 0; c < currencies.size(); ++c) {
    for (size_t w = 0; w < currencies[c].written.size(); ++w) {
      const auto& cur = currencies[c];
      const std::string& sign = cur.written[w];
      const int64_t n = amounts[(c * 7 + w) % amounts.size()] + 2;
      const bool feminine = std::string_view(cur.one) == "libra";
      const std::string said = icu(feminine ? "%spellout-cardinal-feminine" : "%spellout-cardinal-masculine", n) + " " + cur.many;
      checkPlaced("money", std::to_string(n) + " " + sign, said);
      if (sign.size() > 2 || sign == "$") checkPlaced("money", sign + (sign.size() > 2 ? " " : "") + std::to_string(n), said);
    }
  }

  // A sign before an amount is said.
  for (const int64_t n : {1, 2, 17, 350, 4200}) {
    for (const auto& [mark, word] : std::vector<std::pair<std::string, std::string>>{
             {"-", "menos "}, {"+", "más "}, {"\u00b1", "más menos "}}) {
      const std::string said = word + icu("%spellout-cardinal-masculine", n) + (n == 1 ? " euro" : " euros");
      checkPlaced("money", mark + std::to_string(n) + " \u20ac", said);
      checkPlaced("money", mark + "\u20ac" + std::to_string(n), said);
    }
  }

  // Round millions with cents: "de" after the scale, the cents after the currency.
  for (const int64_t millions : {1, 2, 21, 300}) {
    const int64_t cents = 10 + millions % 89;
    const std::string amount = (millions == 300 ? "300" : std::to_string(millions)) + ".000.000," + std::to_string(cents);
    const std::string said = icu("%spellout-cardinal-masculine", millions * 1'000'000) + " de ";
    checkPlaced("money", "\u20ac" + amount, said + "euros " + icu("%spellout-cardinal-masculine", cents) + " céntimos");
    checkPlaced("money", amount + " $", said + "dólares " + icu("%spellout-cardinal-masculine", cents) + " centavos");
  }

  for (const int64_t n : sampleNumbers(0, 30, 999, 89)) {
    if (n == 0) continue;
    const std::string masculine = icu("%spellout-ordinal-masculine", n), feminine = icu("%spellout-ordinal-feminine", n);
    if (masculine.find(' ') != std::string::npos || n > 10) continue;  // one word: no spelling of the tens to mend
    checkPlaced("ordinal", "el " + std::to_string(n) + ".º lugar", "el " + (n == 1 ? std::string("primer") : n == 3 ? std::string("tercer") : masculine) + " lugar");
    checkPlaced("ordinal", "la " + std::to_string(n) + ".ª edición", "la " + feminine + " edición");
  }
  for (const auto& [roman, n] : std::vector<std::pair<std::string, int64_t>>{
           {"II", 2}, {"III", 3}, {"IV", 4}, {"VI", 6}, {"IX", 9}, {"X", 10}}) {
    tally.check("ordinal", roman, say(roman), icu("%spellout-ordinal-masculine", n));
    checkPlaced("ordinal", "Felipe " + roman, "Felipe " + icu("%spellout-ordinal-masculine", n));
  }
}


// Variants of the classes whose public cases already read right: numbers of every size and
// grouping, decimals, fractions, the abbreviations and plain words, alone and inside a sentence.
TEST(SpanishGrammars, VariantsOfTheOtherClasses) {
  testing::VariantTally tally("es");
  const auto say = [](const std::string& text) { return es::normalize(text); };
  const auto number = [](int64_t n) { return icu("%spellout-numbering", n); };
  const auto placed = [](const std::string& place, const std::string& x) {
    const auto at = place.find('%');
    return place.substr(0, at) + x + place.substr(at + 1);
  };
  const auto grouped = [](int64_t n, const std::string& separator) { return testing::groupedThousands(n, separator); };
  std::vector<int64_t> numbers = sampleNumbers(12, 60, 1'000'000'000'000'000, 71);
  for (size_t i = 13; i < numbers.size(); ++i) {
    int64_t limit = 100;
    for (size_t k = 0; k < i % 14; ++k) limit *= 10;
    numbers[i] %= limit;
  }

  const std::vector<std::string> places = {"%", "El total es %.", "Contamos % en la sala."};
  for (const int64_t n : numbers) {
    std::vector<std::string> forms = {std::to_string(n)};
    if (n >= 1000) forms.push_back(grouped(n, "."));
    // Nine digits in threes with spaces are a telephone number ("912 345 678").
    if (n >= 10000 && (n < 100'000'000 || n >= 1'000'000'000)) {
      forms.push_back(grouped(n, " "));
      forms.push_back(grouped(n, "\u00a0"));
    }
    for (const auto& form : forms) {
      const std::string run = testing::identifierRunSaid(form, kDigitWords);
      for (const auto& place : places)
        tally.check("cardinal", placed(place, form), say(placed(place, form)),
                    placed(place, run.empty() ? number(n) : run));
    }
    // A code of capitals with a number glued to it keeps its letters and reads its number.
    if (n > 0 && n < 10000) {
      for (const char* code : {"AF", "IB", "A", "MP", "Q", "LH"}) {
        const std::string text = placed("El vuelo % sale hoy.", code + std::to_string(n));
        tally.check("cardinal", text, say(text), placed("El vuelo % sale hoy.", std::string(code) + " " + number(n)));
      }
    }
    if (n == 0) continue;
    for (const char* minus : {"-", "\u2212"}) {
      const std::string text = std::string("El saldo es ") + minus + std::to_string(n) + ".";
      tally.check("cardinal", text, say(text), "El saldo es menos " + number(n) + ".");
    }
  }

  // After the comma up to three digits are one number (leading zeros said), more go two by two.
  const auto decimals = [&](const std::string& digits) {
    return testing::spokenDecimalDigits(digits, "cero", number);
  };
  for (size_t i = 4; i < numbers.size(); ++i) {
    const int64_t whole = numbers[i] % 1'000'000;
    std::string fraction = std::to_string(numbers[(i * 7) % numbers.size()]).substr(0, 1 + i % 6);
    if (i % 5 == 0) fraction = "0" + fraction.substr(0, fraction.size() > 1 ? fraction.size() - 1 : 1);
    const std::string said = number(whole) + " coma " + decimals(fraction);
    std::vector<std::string> forms = {std::to_string(whole) + "," + fraction};
    if (whole >= 1000) forms.push_back(grouped(whole, ".") + "," + fraction);
    for (const auto& form : forms) {
      for (const auto& place : places) tally.check("decimal", placed(place, form), say(placed(place, form)), placed(place, said));
      tally.check("decimal", "-" + form, say("-" + form), "menos " + said);
    }
    const int64_t small = whole % 1000 + 2;
    const int digit = 2 + static_cast<int>(i % 8);
    for (const std::string scale : {"millones", "billones", "mil millones"}) {
      const std::string text = "Invertimos " + std::to_string(small) + "," + std::to_string(digit) + " " + scale + " este año.";
      tally.check("decimal", text, say(text), "Invertimos " + number(small) + " coma " + number(digit) + " " + scale + " este año.");
    }
  }

  // Fractions: a denominator up to ten its ordinal, to a hundred its "-avo" word, round hundreds,
  // thousands and powers of ten their ordinal, any other "sobre".
  const std::vector<std::string> small = {"", "", "medio", "tercio", "cuarto", "quinto", "sexto", "séptimo", "octavo", "noveno", "décimo"};
  const auto avo = [&](int64_t d) {
    std::string words = number(d), joined;
    for (size_t at; (at = words.find(" y ")) != std::string::npos;) words.replace(at, 3, "i");
    for (const auto& [accented, plain] : std::vector<std::pair<std::string, std::string>>{{"é", "e"}, {"ó", "o"}}) {
      for (size_t at; (at = words.find(accented)) != std::string::npos;) words.replace(at, accented.size(), plain);
    }
    if (words.size() >= 3 && words.compare(words.size() - 3, 3, "uno") == 0) return words.substr(0, words.size() - 1) + "avo";
    if (words.back() == 'a') words.pop_back();
    return words + "avo";
  };
  const auto denominator = [&](int64_t d, bool plural) {
    std::string word = d <= 10 ? small[static_cast<size_t>(d)] : avo(d);
    return plural ? word + "s" : word;
  };
  const auto numerator = [&](int64_t n) { return n == 1 ? std::string("un") : number(n); };
  // A slash pair is a fraction where a writer means one: a numerator below its denominator, of one
  // digit or over a usual denominator; the others are two numbers ("13/36" trece treinta y seis).
  const auto meant = [](int64_t top, int64_t bottom) {
    const bool usual = bottom <= 12 || bottom == 16 || bottom == 32 || bottom == 64 || bottom == 100 || bottom == 1000;
    return (top < bottom && (top <= 9 || usual)) || (top == bottom && top >= 2 && top <= 9);
  };
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    const int64_t top = 1 + numbers[i] % 20, bottom = 2 + numbers[i + 1] % 98;
    const std::string text = std::to_string(top) + "/" + std::to_string(bottom);
    if (!meant(top, bottom)) {
      for (const auto& place : places) {
        tally.check("slash pair", placed(place, text), say(placed(place, text)), placed(place, number(top) + " " + number(bottom)));
      }
      continue;
    }
    const std::string said = numerator(top) + " " + denominator(bottom, top > 1);
    for (const auto& place : places) tally.check("fraction", placed(place, text), say(placed(place, text)), placed(place, said));
    tally.check("fraction", "-" + text, say("-" + text), "menos " + said);
    const int64_t whole = 2 + numbers[i] % 9;
    tally.check("fraction", std::to_string(whole) + " " + text, say(std::to_string(whole) + " " + text), number(whole) + " y " + said);
    const int64_t odd = 101 + numbers[i] % 898;
    if (odd % 100 != 0 && top <= 9) {
      const std::string over = std::to_string(top) + "/" + std::to_string(odd);
      tally.check("fraction", over, say(over), number(top) + " sobre " + number(odd));
    }
  }
  for (const auto& [glyph, said] : std::vector<std::pair<std::string, std::string>>{
           {"\u00bd", "un medio"}, {"\u2153", "un tercio"}, {"\u2154", "dos tercios"}, {"\u00bc", "un cuarto"}, {"\u00be", "tres cuartos"},
           {"\u2155", "un quinto"}, {"\u2159", "un sexto"}, {"\u215b", "un octavo"}, {"\u215c", "tres octavos"}, {"\u215e", "siete octavos"}}) {
    tally.check("fraction", glyph, say(glyph), said);
    tally.check("fraction", "Falta " + glyph + " del total.", say("Falta " + glyph + " del total."), "Falta " + said + " del total.");
    tally.check("fraction", "3" + glyph, say("3" + glyph), "tres y " + said);
  }

  const std::vector<std::pair<std::string, std::string>> titles = {
      {"Sr.", "señor"},        {"Sra.", "señora"},    {"Dr.", "doctor"},        {"Dra.", "doctora"},
      {"Prof.", "profesor"},   {"Ing.", "ingeniero"}, {"Lic.", "licenciado"},   {"sr.", "señor"},
      {"dra.", "doctora"},     {"Dras.", "doctoras"}, {"Profs.", "profesores"}, {"Profas.", "profesoras"},
      {"Ings.", "ingenieros"}, {"Srs.", "señores"}};
  const std::vector<std::string> names = {"García", "Núñez", "Pérez", "Ibáñez", "Ortega", "López"};
  for (size_t a = 0; a < titles.size(); ++a) {
    for (size_t k = 0; k < names.size(); ++k) {
      const auto& [written, said] = titles[a];
      const std::string& name = names[(a + k) % names.size()];
      tally.check("whitelist", written + " " + name, say(written + " " + name), said + " " + name);
      const std::string text = "Mañana viene el " + written + " " + name + " a la oficina.";
      tally.check("whitelist", text, say(text), "Mañana viene el " + said + " " + name + " a la oficina.");
    }
  }
  const std::vector<std::pair<std::string, std::string>> phrases = {
      {"p. ej.", "por ejemplo"}, {"aprox.", "aproximadamente"},
      {"pág.", "página"},        {"dpto.", "departamento"},
      {"av.", "avenida"},        {"Avda.", "avenida"},
      {"c/", "calle"},           {"vs.", "versus"},
      {"máx.", "máximo"},        {"mín.", "mínimo"},
      {"tel.", "teléfono"},      {"Nte.", "norte"},
      {"Ote.", "oriente"}};
  for (size_t i = 0; i < phrases.size(); ++i) {
    const auto& [written, said] = phrases[i];
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"Revisamos ", " Mayor hoy."}, {"Es ", " lo que dijimos."}, {"Vimos ", " la lista."}}) {
      tally.check("whitelist", before + written + after, say(before + written + after), before + said + after);
    }
  }

  const std::vector<std::string> syllables = {"ca", "ñu", "ber", "chi", "lló", "tra", "mi", "rre", "ne", "qui", "güe", "dol", "áz", "pe"};
  for (int i = 0; i < 60; ++i) {
    std::string word;
    for (int s = 0; s < 2 + i % 3; ++s) word += syllables[static_cast<size_t>((i * 5 + s * 3) % syllables.size())];
    if (i % 4 == 1) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    if (i % 5 == 2) word += "'s";
    if (i % 7 == 3) word += "-" + syllables[static_cast<size_t>(i % syllables.size())];
    for (const std::string& place : {std::string("%"), std::string("Esto es %."), std::string("¡%!"), std::string("¿Quién conoce %?")})
      tally.check("word", placed(place, word), say(placed(place, word)), placed(place, word));
  }
}


// Sentences of meeting notes written for this test, read once before any rule was mended: prices,
// dates, times, ranges, versions, telephone numbers, addresses, measures, ordinals, large
// numbers, abbreviations, web addresses, percentages, scores and durations.
TEST(SpanishGrammars, SentencesOfMeetingNotes) {
  expectReadings({
      {"El presupuesto del proyecto es de 45.000 €.", "El presupuesto del proyecto es de cuarenta y cinco mil euros."},
      {"La licencia cuesta 1.299,99 € al año.",
       "La licencia cuesta mil doscientos noventa y nueve euros noventa y nueve céntimos al año."},
      {"Nos vemos el 14 de octubre a las 9:30.", "Nos vemos el catorce de octubre a las nueve y media."},
      {"La fecha límite es el 3 de noviembre de 2025.", "La fecha límite es el tres de noviembre de dos mil veinticinco."},
      {"El horario es de 9 a 14 h.", "El horario es de nueve a catorce horas."},
      {"La reunión será de 10:00 a 11:30.", "La reunión será de diez a once y media."},
      {"Actualizamos a la versión 2.4.1 la próxima semana.",
       "Actualizamos a la versión dos punto cuatro punto uno la próxima semana."},
      {"Llámame al 612 345 678.", "Llámame al seis uno dos tres cuatro cinco seis siete ocho."},
      {"La oficina central está en el +34 91 123 45 67.",
       "La oficina central está en el más treinta y cuatro nueve uno uno dos tres cuatro cinco seis siete."},
      {"Nuestra oficina está en la C/ Mayor, 25, 28013 Madrid.",
       "Nuestra oficina está en la calle Mayor, veinticinco, dos ocho cero uno tres Madrid."},
      {"La sala mide 12 m de largo y 8,5 m de ancho.", "La sala mide doce metros de largo y ocho coma cinco metros de ancho."},
      {"El servidor necesita 32 GB de RAM.", "El servidor necesita treinta y dos gigabytes de RAM."},
      {"Quedó en 3.er lugar en la competición.", "Quedó en tercer lugar en la competición."},
      {"Es nuestro 25.º aniversario.", "Es nuestro vigesimoquinto aniversario."},
      {"Tenemos más de 2,3 millones de usuarios.", "Tenemos más de dos coma tres millones de usuarios."},
      {"Las ventas subieron un 12,5 % hasta 4.200 millones de euros.",
       "Las ventas subieron un doce coma cinco por ciento hasta cuatro mil doscientos millones de euros."},
      {"La documentación está en https://docs.empresa.es/guia.",
       "La documentación está en h t t p s dos puntos barra barra d o c s punto e m p r e s a punto e s barra g u i a."},
      {"Escribid a soporte@empresa.es con dudas.", "Escribid a s o p o r t e arroba e m p r e s a punto e s con dudas."},
      {"El partido terminó 2-1.", "El partido terminó dos a uno."},
      {"El plazo de entrega es de 3-5 días hábiles.", "El plazo de entrega es de tres a cinco días hábiles."},
      {"Unos 2/3 de los encuestados estuvieron de acuerdo.", "Unos dos tercios de los encuestados estuvieron de acuerdo."},
      {"El 1 de enero sube el precio un 5 %.", "El primero de enero sube el precio un cinco por ciento."},
      {"La temperatura bajó a -3 °C.", "La temperatura bajó a menos tres grados celsius."},
      {"En 2024 tuvimos 1.250 pedidos.", "En dos mil veinticuatro tuvimos mil doscientos cincuenta pedidos."},
      {"El tren sale a las 7:45 del andén 4.", "El tren sale a las siete y cuarenta y cinco del andén cuatro."},
      {"Leed el cap. 3 hasta la pág. 45.", "Leed el capítulo tres hasta la página cuarenta y cinco."},
      {"La factura n.º 2024-0815 está pendiente.", "La factura número dos cero dos cuatro cero ocho uno cinco está pendiente."},
      {"Necesitamos aprox. 20 sillas para la sala 2.", "Necesitamos aproximadamente veinte sillas para la sala dos."},
      {"El contrato va del 01/04/2025 al 31/03/2026.",
       "El contrato va del primero de abril de dos mil veinticinco al treinta y uno de marzo de dos mil veintiséis."},
      {"El paquete pesa 2,75 kg.", "El paquete pesa dos coma setenta y cinco kilogramos."},
      {"El alquiler es de 850 € más gastos.", "El alquiler es de ochocientos cincuenta euros más gastos."},
      {"Planeamos 3 sprints de 2 semanas.", "Planeamos tres sprints de dos semanas."},
      {"La Dra. Gómez presenta a las 11:00.", "La doctora Gómez presenta a las once."},
      {"El congreso es del 12 al 14 de mayo.", "El congreso es del doce al catorce de mayo."},
      {"La ruta tiene 21,1 km.", "La ruta tiene veintiuno coma un kilómetros."},
      {"El local tiene 35 m² y cuesta 15 €/m².",
       "El local tiene treinta y cinco metros cuadrados y cuesta quince euros por metro cuadrado."},
      {"Tuvimos 10.000 descargas en 24 horas.", "Tuvimos diez mil descargas en veinticuatro horas."},
      {"La resolución es de 1920x1080 píxeles.", "La resolución es de mil novecientos veinte por mil ochenta píxeles."},
      {"El vuelo IB3456 sale a las 18:45.",
       "El vuelo IB tres mil cuatrocientos cincuenta y seis sale a las dieciocho y cuarenta y cinco."},
      {"Pagamos 3.500 dólares por el equipo.", "Pagamos tres mil quinientos dólares por el equipo."},
      {"Somos el 2.º equipo en ventas.", "Somos el segundo equipo en ventas."},
      {"La cuota es de 49,90 € al mes.", "La cuota es de cuarenta y nueve euros noventa céntimos al mes."},
      {"Faltan 15 minutos para las 12.", "Faltan quince minutos para las doce."},
      {"Los precios van de 20 a 30 €.", "Los precios van de veinte a treinta euros."},
      {"Cuesta 15–20 € la hora.", "Cuesta quince a veinte euros la hora."},
      {"La tasa bajó del 8 % al 6,5 %.", "La tasa bajó del ocho por ciento al seis coma cinco por ciento."},
      {"Estamos en el siglo XXI.", "Estamos en el siglo veintiuno."},
      {"La versión v3.2 sale en mayo.", "La versión v tres punto dos sale en mayo."},
      {"Llama al 900 123 456, ext. 22.", "Llama al nueve cero cero uno dos tres cuatro cinco seis, extensión dos dos."},
      {"La API corre en http://localhost:8080/api/v1.",
       "La API corre en h t t p dos puntos barra barra l o c a l h o s t dos puntos ocho cero ocho cero barra a p i barra v uno."},
      {"Mi correo es ana.garcia92@gmail.com.", "Mi correo es a n a punto g a r c i a nueve dos arroba gmail punto com."},
      {"El partido quedó 3-3 tras 90 minutos.", "El partido quedó tres a tres tras noventa minutos."},
      {"La sesión es de 9:00–10:30.", "La sesión es de nueve a diez y media."},
      {"El plazo termina a las 23:59.", "El plazo termina a las veintitrés y cincuenta y nueve."},
      {"El crédito asciende a 1.200 millones de €.", "El crédito asciende a mil doscientos millones de euros."},
  });
}

// An "x" glued between two numbers is "por", but for a hexadecimal number, which stays.
TEST(SpanishGrammars, GluedTimesSign) {
  expectReadings({
      {"4x4", "cuatro por cuatro"},
      {"una pantalla de 1920x1080", "una pantalla de mil novecientos veinte por mil ochenta"},
      {"el registro 0x1F", "el registro 0x1F"},
      {"0x10", "0x10"},
  });
}

// Shapes next to the ones the other tests vary: units and currencies with each space writers put
// before them, in brackets and quotes, numbers before a closing typographic quote, signs right
// after an opening bracket or quote, telephone groups with no-break spaces, a unit after "por",
// and weekdays abbreviated before a date.
TEST(SpanishGrammars, NeighbouringShapes) {
  testing::VariantTally tally("es");
  const auto say = [](const std::string& text) { return es::normalize(text); };
  const std::vector<std::string> gaps = {" ", "\u00a0", "\u202f"};
  struct Unit {
    const char* written;
    const char* one;
    const char* many;
    bool feminine;
  };
  const std::vector<Unit> units = {
      {"mm", "milímetro", "milímetros", false},  {"cm", "centímetro", "centímetros", false},
      {"m", "metro", "metros", false},           {"km", "kilómetro", "kilómetros", false},
      {"m²", "metro cuadrado", "metros cuadrados", false}, {"m³", "metro cúbico", "metros cúbicos", false},
      {"mg", "miligramo", "miligramos", false},  {"g", "gramo", "gramos", false},
      {"kg", "kilogramo", "kilogramos", false},  {"t", "tonelada", "toneladas", true},
      {"ml", "mililitro", "mililitros", false},  {"l", "litro", "litros", false},
      {"h", "hora", "horas", true},              {"min", "minuto", "minutos", false},
      {"s", "segundo", "segundos", false},       {"ms", "milisegundo", "milisegundos", false},
      {"km/h", "kilómetro por hora", "kilómetros por hora", false},
      {"°C", "grado celsius", "grados celsius", false}, {"°F", "grado fahrenheit", "grados fahrenheit", false},
      {"W", "vatio", "vatios", false},           {"kW", "kilovatio", "kilovatios", false},
      {"kWh", "kilovatio hora", "kilovatios hora", false}, {"V", "voltio", "voltios", false},
      {"mAh", "miliamperio hora", "miliamperios hora", false}, {"Hz", "hercio", "hercios", false},
      {"GHz", "gigahercio", "gigahercios", false}, {"kB", "kilobyte", "kilobytes", false},
      {"MB", "megabyte", "megabytes", false},    {"GB", "gigabyte", "gigabytes", false},
      {"TB", "terabyte", "terabytes", false},    {"Mbps", "megabit por segundo", "megabits por segundo", false},
      {"kcal", "kilocaloría", "kilocalorías", true}, {"dB", "decibelio", "decibelios", false},
      {"hPa", "hectopascal", "hectopascales", false}, {"atm", "atmósfera", "atmósferas", true},
      {"rpm", "revolución por minuto", "revoluciones por minuto", true}, {"ft", "pie", "pies", false},
      {"lb", "libra", "libras", true},           {"oz", "onza", "onzas", true},
      {"px", "píxel", "píxeles", false},         {"ppm", "parte por millón", "partes por millón", true},
      {"%", "por ciento", "por ciento", false},
  };
  const auto cardinal = [](int64_t n, bool feminine) {
    return icu(feminine ? "%spellout-cardinal-feminine" : "%spellout-cardinal-masculine", n);
  };
  const auto grouped = [](int64_t n, const std::string& separator) { return testing::groupedThousands(n, separator); };
  for (size_t u = 0; u < units.size(); ++u) {
    const Unit& unit = units[u];
    // Not ending in one, whose form before a noun is a rule of its own.
    int64_t n = 2 + static_cast<int64_t>(u * 37 % 998);
    if (n % 10 == 1) ++n;
    for (const auto& gap : gaps) {
      const std::string number = std::to_string(n) + gap + unit.written;
      tally.check("measure", "Son " + number + " hoy.", say("Son " + number + " hoy."),
                  "Son " + cardinal(n, unit.feminine) + " " + unit.many + " hoy.");
      tally.check("measure", "(" + number + ")", say("(" + number + ")"), cardinal(n, unit.feminine) + " " + unit.many);
      tally.check("measure", "«" + number + "»", say("«" + number + "»"), cardinal(n, unit.feminine) + " " + unit.many);
    }
    const std::string_view written(unit.written);
    if (written.size() > 1 && written != "%" && written.find('/') == std::string_view::npos) {
      const std::string per = "Pagamos 3 € por " + std::string(written) + ".";
      tally.check("measure", per, say(per), std::string("Pagamos tres euros por ") + unit.one + ".");
    }
  }
  struct Currency {
    std::vector<std::string> after;
    const char* many;
    bool feminine;
  };
  const std::vector<Currency> currencies = {
      {{"€", "eur", "euros"}, "euros", false}, {{"$"}, "dólares", false}, {{"usd"}, "dólares estadounidenses", false}, {{"£", "gbp"}, "libras", true},
      {{"¥", "jpy"}, "yenes", false},          {{"₹", "inr"}, "rupias", true},  {{"chf"}, "francos suizos", false},
  };
  for (size_t c = 0; c < currencies.size(); ++c) {
    for (size_t s = 0; s < currencies[c].after.size(); ++s) {
      const std::string& sign = currencies[c].after[s];
      int64_t n = 1200 + static_cast<int64_t>((c * 7 + s) * 4111 % 900000);
      if (n % 10 == 1) ++n;
      for (const auto& gap : gaps) {
        for (const std::string& amount : {grouped(n, "."), grouped(n, gap)}) {
          const std::string text = "Cuesta " + amount + gap + sign + ".";
          tally.check("money", text, say(text), "Cuesta " + cardinal(n, currencies[c].feminine) + " " + currencies[c].many + ".");
        }
      }
    }
  }
  // Numbers before a closing quote, signs after an opening bracket or quote.
  for (const auto& [open, close] : std::vector<std::pair<std::string, std::string>>{
           {"(", ")"}, {"[", "]"}, {"«", "»"}, {"“", "”"}, {"‘", "’"}, {"\"", "\""}}) {
    for (int n : {3, 9, 12, 48, 250}) {
      const std::string text = "Dijo " + open + "a las " + std::to_string(n) + close + " y se fue.";
      tally.check("quote", text, say(text), "Dijo a las " + icu("%spellout-numbering", n) + " y se fue.");
    }
    for (const auto& [sign, said] : std::vector<std::pair<std::string, std::string>>{
             {"+", "más"}, {"-", "menos"}, {"−", "menos"}}) {
      for (const auto& [unit, unitSaid] : std::vector<std::pair<std::string, std::string>>{
               {" %", "por ciento"}, {" °C", "grados celsius"}, {"", ""}}) {
        const std::string text = "Plan " + open + sign + "12" + unit + close + " hoy";
        tally.check("sign", text, say(text), "Plan " + said + " doce " + unitSaid + " hoy");
      }
    }
  }
  // Telephone numbers in threes or in pairs with every space, alone, after "tel.:" and in brackets.
  const std::vector<std::string> digitWords = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
  uint64_t x = 5;
  for (int i = 0; i < 18; ++i) {
    const std::string first = std::string(1, "6789"[i % 4]) + testing::randomDigits(x, 2, 2);
    const std::string rest = testing::randomDigits(x, 6, 6);
    const std::string& gap = gaps[static_cast<size_t>(i) % gaps.size()];
    const std::string digits = testing::digitsSaid(first + rest, digitWords);
    for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
             {first + gap + rest.substr(0, 3) + gap + rest.substr(3), digits},
             {first.substr(0, 2) + gap + first.substr(2) + rest.substr(0, 2) + gap + rest.substr(2, 2) + gap + rest.substr(4), digits},
             {"+34" + gap + first + gap + rest.substr(0, 3) + gap + rest.substr(3), "más treinta y cuatro " + digits}}) {
      tally.check("telephone", "Llama al " + written + ".", say("Llama al " + written + "."), "Llama al " + spoken + ".");
      tally.check("telephone", "Jan (tel.: " + written + ")", say("Jan (tel.: " + written + ")"), "Jan teléfono " + spoken);
    }
  }
  // Weekdays abbreviated before a date.
  const std::array<std::pair<const char*, const char*>, 7> weekdays = {
      {{"lun.", "lunes"}, {"mar.", "martes"}, {"mié.", "miércoles"}, {"jue.", "jueves"}, {"vie.", "viernes"}, {"sáb.", "sábado"}, {"dom.", "domingo"}}};
  static const std::array<const char*, 12> kMonths = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                                      "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
  for (int d = 2; d <= 28; d += 5) {
    for (int m = 1; m <= 12; m += 2) {
      const auto& [abbreviation, name] = weekdays[static_cast<size_t>(d + m) % 7];
      const std::string day = icu("%spellout-numbering", d);
      for (const std::string& date : {std::to_string(d) + " de " + kMonths[m - 1], std::to_string(d) + "/" + std::to_string(m) + "/2025"}) {
        const std::string said = day + " de " + kMonths[m - 1] + (date.find('/') != std::string::npos ? " de dos mil veinticinco" : "");
        const std::string text = "Reunión el " + std::string(abbreviation) + ", " + date + ", en la sala.";
        tally.check("date", text, say(text), "Reunión el " + std::string(name) + ", " + said + ", en la sala.");
      }
    }
  }
}

// Mixtures of the language's tokens in sentences: every digit read, the words between them kept
// in order, no reading said twice.
TEST(SpanishGrammars, MixturesOfTokens) {
  testing::checkMixtures(
      "es", &es::normalize,
      {.signs = {"", "", "-", "+", "\u2212"},
       .groupings = {".", " ", "\u00a0", "\u202f"},
       .decimalMark = ",",
       .units = {"km", "%", "\u20ac", "kg", "\u00b0C", "MB", "h", "EUR", "USD", "m\u00b2", "km/h", "millones de euros"},
       .before = {"\u20ac", "$", "US$ "},
       .wrappers = {{"(", ")"}, {"[", "]"}, {"\u00ab", "\u00bb"}, {"\u201c", "\u201d"}, {"\u2018", "\u2019"}, {"\"", "\""}},
       .marks = {",", ".", ";", ":", " \u2014", "\u2026", "!"}},
      600);
}

// Text of other registers, written apart from every other case: e-mails, chat messages, minutes
// with bullets and speakers, calendar invitations, with the typography real writers use (curly
// quotes and guillemets, dashes, no-break and narrow no-break spaces, ellipses, brackets, line
// breaks).
TEST(SpanishGrammars, OtherRegisters) {
  expectReadings({
      {"Asunto: Reunión el mar., 14 de mayo, 10:30–11:15",
       "Asunto: Reunión el martes, catorce de mayo, diez y media a once y cuarto"},
      {"Un saludo, Jan (tel.: 612\u00a0345\u00a0678)",
       "Un saludo, Jan (teléfono: seis uno dos tres cuatro cinco seis siete ocho)"},
      {"Nos vemos «sobre las 9» — ¿o mejor a las 9:30?",
       "Nos vemos «sobre las nueve» — ¿o mejor a las nueve y media?"},
      {"Aviso: el servidor vuelve a funcionar desde las 03:12 …",
       "Aviso: el servidor vuelve a funcionar desde las tres y doce …"},
      {"• Presupuesto 2025: 48.000\u00a0€ (+12\u00a0%)",
       "• Presupuesto dos mil veinticinco: cuarenta y ocho mil euros (más doce por ciento)"},
      {"– Ventas T3: 3,4\u00a0millones de euros",
       "– Ventas T tres: tres coma cuatro millones de euros"},
      {"Acta del 07/03/2025\nAsistentes: 8 de 11 miembros",
       "Acta del siete de marzo de dos mil veinticinco Asistentes: ocho de once miembros"},
      {"Punto 3: la sala 2.14 está ocupada desde el 1 de abril.",
       "Punto tres: la sala dos punto catorce está ocupada desde el primero de abril."},
      {"Ana: ¿Podemos pasarlo al 3 de junio?",
       "Ana: ¿Podemos pasarlo al tres de junio?"},
      {"Max: Sí, pero a partir de las 14\u00a0h; antes estoy en la sala 4.",
       "Max: Sí, pero a partir de las catorce horas; antes estoy en la sala cuatro."},
      {"Moderador: Bienvenidos a la 5.ª sesión de la comisión.",
       "Moderador: Bienvenidos a la quinta sesión de la comisión."},
      {"El alquiler sube un 4,5\u00a0% hasta 1180\u00a0€ al mes.",
       "El alquiler sube un cuatro coma cinco por ciento hasta mil ciento ochenta euros al mes."},
      {"¡Te lo dije: tarda 2–3 días como mínimo!",
       "¡Te lo dije: tarda dos a tres días como mínimo!"},
      {"ok, llego en 10\u00a0min",
       "ok, llego en diez minutos"},
      {"¿Quedamos a las 8 y media o a las 20:15?",
       "¿Quedamos a las ocho y media o a las veinte y cuarto?"},
      {"El vuelo IB\u00a03456 aterriza a las 17:45 en Madrid.",
       "El vuelo IB tres mil cuatrocientos cincuenta y seis aterriza a las diecisiete y cuarenta y cinco en Madrid."},
      {"Por favor, responde antes del 31/12.",
       "Por favor, responde antes del treinta y uno de diciembre."},
      {"El paquete pesa 2,3\u00a0kg y el envío cuesta 6,99\u00a0€.",
       "El paquete pesa dos coma tres kilogramos y el envío cuesta seis euros noventa y nueve céntimos."},
      {"Según la línea (4), faltan 250 unidades.",
       "Según la línea (cuatro), faltan doscientas cincuenta unidades."},
      {"Tenemos [unos 120] inscritos — a fecha de hoy, 8\u00a0h.",
       "Tenemos [unos ciento veinte] inscritos — a fecha de hoy, ocho horas."},
      {"El tren llegó con 25 minutos de retraso (no 5).",
       "El tren llegó con veinticinco minutos de retraso (no cinco)."},
      {"Próxima reunión: jue., 06/11/2025 a las 18:00.",
       "Próxima reunión: jueves, seis de noviembre de dos mil veinticinco a las dieciocho."},
      {"«Cuesta 3 euros», dijo ella.",
       "«Cuesta tres euros», dijo ella."},
      {"Ella escribió: “Llego a las 7”.",
       "Ella escribió: “Llego a las siete”."},
      {"La temperatura bajó a −3\u00a0°C.",
       "La temperatura bajó a menos tres grados celsius."},
      {"Las ventas pasaron de 1,2 a 1,5 mil millones de euros.",
       "Las ventas pasaron de uno coma dos a uno coma cinco mil millones de euros."},
      {"Llámame al +34\u00a0912\u00a0345\u00a0678.",
       "Llámame al más treinta y cuatro nueve uno dos tres cuatro cinco seis siete ocho."},
      {"El teléfono gratuito (900\u00a0123\u00a0456) atiende las 24\u00a0horas.",
       "El teléfono gratuito (nueve cero cero uno dos tres cuatro cinco seis) atiende las veinticuatro horas."},
      {"Enlace: https://meet.example.es/abc-defg-hij – código 4711.",
       "Enlace: h t t p s dos puntos barra barra m e e t punto e x a m p l e punto e s barra a b c guion d e f g guion h i j – código cuatro siete uno uno."},
      {"Envía el archivo a equipo@empresa-ejemplo.es, por favor.",
       "Envía el archivo a e q u i p o arroba e m p r e s a guion e j e m p l o punto e s, por favor."},
      {"Estoy de vacaciones del 2 al 6 de septiembre.",
       "Estoy de vacaciones del dos al seis de septiembre."},
      {"La votación terminó 7 a 4 a favor.",
       "La votación terminó siete a cuatro a favor."},
      {"Pregunta de Lucía (09:41): ¿Vale también para 2024?",
       "Pregunta de Lucía (nueve y cuarenta y uno): ¿Vale también para dos mil veinticuatro?"},
      {"— Fin del acta —",
       "— Fin del acta —"},
      {"Necesitamos 3 × 4\u00a0m de tela.",
       "Necesitamos tres por cuatro metros de tela."},
      {"El archivo pesa 12\u00a0MB… demasiado para el correo.",
       "El archivo pesa doce megabytes… demasiado para el correo."},
      {"Entre el 8 y el 10\u00a0% de los usuarios hace clic.",
       "Entre el ocho y el diez por ciento de los usuarios hace clic."},
      {"Precio: 19\u00a0€ en vez de 24\u00a0€.",
       "Precio: diecinueve euros en vez de veinticuatro euros."},
      {"A las 12:00 hay pausa para comer (unos 45\u00a0min).",
       "A las doce hay pausa para comer (unos cuarenta y cinco minutos)."},
      {"El viernes 4 de julio la oficina está cerrada.",
       "El viernes cuatro de julio la oficina está cerrada."},
      {"La actualización 2.4.1 llega la semana que viene.",
       "La actualización dos punto cuatro punto uno llega la semana que viene."},
      {"La versión 3.0 era más estable que la 3.1.",
       "La versión tres punto cero era más estable que la tres punto uno."},
      {"Hemos recibido 1\u202f200 pedidos.",
       "Hemos recibido mil doscientos pedidos."},
      {"El Betis ganó 2-1 el domingo.",
       "El Betis ganó dos a uno el domingo."},
      {"El 3.er curso va al museo el 12/5.",
       "El tercer curso va al museo el doce de mayo."},
      {"Respuesta antes del lunes a las 17\u00a0h, por favor.",
       "Respuesta antes del lunes a las diecisiete horas, por favor."},
      {"Coste por persona: aprox. 35\u00a0€ (bebidas incl.).",
       "Coste por persona: aproximadamente treinta y cinco euros (bebidas incl.)."},
      {"Tardé 2\u00a0h 15\u00a0min.",
       "Tardé dos horas quince minutos."},
      {"Leed las páginas 12–15, ¡por favor!",
       "Leed las páginas doce a quince, ¡por favor!"},
      {"La presentación tiene 24 diapositivas.",
       "La presentación tiene veinticuatro diapositivas."},
      {"Hay 3 fechas previstas: 5, 12 y 19 de marzo.",
       "Hay tres fechas previstas: cinco, doce y diecinueve de marzo."},
      {"Hoy: 18\u00a0°C; mañana, 22\u00a0°C.",
       "Hoy: dieciocho grados celsius; mañana, veintidós grados celsius."},
      {"N.º de cliente: 4711-0815-23",
       "número de cliente: cuatro siete uno uno cero ocho uno cinco dos tres"},
      {"La reunión es de 14:00 a 15:30.",
       "La reunión es de catorce a quince y media."},
      {"¡Empezamos a las 9 en punto!",
       "¡Empezamos a las nueve en punto!"},
      {"El recorrido mide 3,5\u00a0km y la pendiente es del 12\u00a0%.",
       "El recorrido mide tres coma cinco kilómetros y la pendiente es del doce por ciento."},
      {"Nació en 1987 y trabaja aquí desde 2015.",
       "Nació en mil novecientos ochenta y siete y trabaja aquí desde dos mil quince."},
      {"En 2030 queremos ser neutros en carbono.",
       "En dos mil treinta queremos ser neutros en carbono."},
      {"Los años 90 fueron distintos.",
       "Los años noventa fueron distintos."},
      {"Pagamos 0,30\u00a0€ por km.",
       "Pagamos treinta céntimos por kilómetro."},
      {"La caja mide 40\u00a0×\u00a030\u00a0×\u00a020\u00a0cm.",
       "La caja mide cuarenta por treinta por veinte centímetros."},
      {"El ticket n.º 4521 está resuelto.",
       "El ticket número cuatro mil quinientos veintiuno está resuelto."},
      {"Llego unos 5–10 minutos tarde.",
       "Llego unos cinco a diez minutos tarde."},
      {"Saldo: −250,00\u00a0€",
       "Saldo: menos doscientos cincuenta euros"},
      {"Imprime 2 copias (A4), por favor.",
       "Imprime dos copias (A cuatro), por favor."},
  });
}

// A convention no generated test covered: an address of four dotted numbers is said digit by digit.
TEST(SpanishGrammars, ConventionsOfAddresses) {
  testing::VariantTally tally("es");
  const std::vector<std::string> digitWords = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
  uint64_t x = 17;
  for (int i = 0; i < 40; ++i) {
    std::string written, spoken;
    for (int part = 0; part < 4; ++part) {
      const std::string number = std::to_string(std::stoi(testing::randomDigits(x, 1, 3)) % 256);
      written += (part ? "." : "") + number;
      std::string digits;
      for (const char c : number) digits += (digits.empty() ? "" : " ") + digitWords[static_cast<size_t>(c - '0')];
      spoken += (part ? " punto " : "") + digits;
    }
    tally.check("electronic", "La IP es " + written + " hoy", es::normalize("La IP es " + written + " hoy"), "La IP es " + spoken + " hoy");
  }
}

// Two numbers with a colon that are no time: minutes and seconds of a span (the first part past
// the hours, or any with its unit after it) and a score or a ratio said with "a"; a plus sign
// before a number grouped by thousands is said, and an international telephone number needs a
// country code of a real code's shape.
TEST(SpanishGrammars, SpansScoresAndSignedGroups) {
  testing::VariantTally tally("es");
  const auto counted = [](int64_t v, const char* one, const char* many) {
    return icu("%spellout-cardinal-masculine", v) + " " + (v == 1 ? one : many);
  };
  uint64_t x = 23;
  for (int i = 0; i < 60; ++i) {
    const bool unit = i % 3 == 0;
    const int64_t m = unit ? 1 + i % 24 : 25 + std::stoll(testing::randomDigits(x, 2, 3)) % 175;
    const int64_t sec = i % 5 == 0 ? 0 : std::stoll(testing::randomDigits(x, 2, 2)) % 60;
    const std::string written = std::to_string(m) + ":" + (sec < 10 ? "0" : "") + std::to_string(sec) +
                                (unit ? std::array<const char*, 3>{" min", " minutos", "\u00a0min"}[static_cast<size_t>(i) % 3] : "");
    const std::string said = counted(m, "minuto", "minutos") + (sec ? " y " + counted(sec, "segundo", "segundos") : "");
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"Terminó en ", "."}, {"Su marca (", ") es buena"}, {"", ""}}) {
      tally.check("time", before + written + after, es::normalize(before + written + after), before + said + after);
    }
  }
  for (int i = 0; i < 40; ++i) {
    const int64_t a = std::stoll(testing::randomDigits(x, 1, 3));
    const int64_t b = i % 3 == 0 ? i % 10 : i % 3 == 1 ? 60 + i % 40 : 100 + std::stoll(testing::randomDigits(x, 3, 5)) % 9900;
    const std::string text = "Ganaron " + std::to_string(a) + ":" + std::to_string(b) + ".";
    tally.check("cardinal", text, es::normalize(text),
                "Ganaron " + icu("%spellout-numbering", a) + " a " + icu("%spellout-numbering", b) + ".");
  }
  EXPECT_EQ(es::normalize("a las 24:50"), "a las veinticuatro y cincuenta");
  EXPECT_EQ(es::normalize("a las 10:30"), "a las diez y media");

  for (const int64_t n : testing::sampleNumbers(0, 30, 100'000'000, 7)) {
    if (n < 1000) continue;
    for (const char* separator : {".", "\u00a0", "\u202f"}) {
      const std::string digits = testing::groupedThousands(n, separator);
      for (const auto& [open, close] : std::vector<std::pair<std::string, std::string>>{{"", ""}, {"«", "»"}, {"(", ")"}}) {
        const std::string text = "Un aumento de " + open + "+" + digits + close + ".";
        tally.check("sign", text, es::normalize(text), "Un aumento de más " + icu("%spellout-numbering", n) + ".");
      }
    }
  }
  // A seat's or a row's number with its letter glued: the number said, the letter kept.
  for (int64_t n = 1; n <= 60; n += 7) {
    for (const char letter : std::string("ABCDEF")) {
      const std::string text = "Su asiento es el " + std::to_string(n) + letter + "; embarque a las 13:55.";
      tally.check("cardinal", text, es::normalize(text),
                  "Su asiento es el " + icu("%spellout-numbering", n) + " " + letter + "; embarque a las trece y cincuenta y cinco.");
    }
  }
  for (const char* code : {"1", "7", "34", "52", "351"}) {
    const std::string text = std::string("Llama al +") + code + " 912 345 678.";
    tally.check("telephone", text, es::normalize(text),
                "Llama al más " + icu("%spellout-numbering", std::stoll(code)) + " nueve uno dos tres cuatro cinco seis siete ocho.");
  }
}

// A roman numeral after a name is read whole, however many letters it has: "Fernando VII" is
// séptimo, never a "V" and a "II" apart.
TEST(SpanishGrammars, RomanNumeralsAfterNames) {
  testing::VariantTally tally("es");
  const std::vector<std::tuple<const char*, const char*, const char*>> numerals = {
      {"II", "segundo", "segunda"},          {"III", "tercero", "tercera"},          {"IV", "cuarto", "cuarta"},
      {"VI", "sexto", "sexta"},              {"VII", "séptimo", "séptima"},          {"VIII", "octavo", "octava"},
      {"IX", "noveno", "novena"},            {"XI", "decimoprimero", "decimoprimera"}, {"XII", "decimosegundo", "decimosegunda"},
      {"XIII", "decimotercero", "decimotercera"}, {"XIV", "decimocuarto", "decimocuarta"},
      {"XV", "decimoquinto", "decimoquinta"}, {"XVI", "decimosexto", "decimosexta"},
      {"XVII", "decimoséptimo", "decimoséptima"}, {"XVIII", "decimoctavo", "decimoctava"},
      {"XIX", "decimonoveno", "decimonovena"}, {"XXI", "vigesimoprimero", "vigesimoprimera"},
      {"XXIII", "vigesimotercero", "vigesimotercera"}, {"XXXII", "trigésimo segundo", "trigésima segunda"}};
  size_t k = 0;
  for (const auto& [roman, masculine, feminine] : numerals) {
    for (const char* name : {"Luis", "Fernando", "Enrique", "Alfonso", "Felipe", "Pío"}) {
      if (k++ % 2 == 0) continue;
      for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
               {"", ""}, {"El rey ", " murió joven."}, {"Bajo ", ", todo cambió."}}) {
        const std::string text = before + name + " " + roman + after;
        tally.check("ordinal", text, es::normalize(text), before + name + " " + masculine + after);
      }
    }
    const std::string queen = std::string("La reina Isabel ") + roman + " habló.";
    tally.check("ordinal", queen, es::normalize(queen), std::string("La reina Isabel ") + feminine + " habló.");
  }
}

// Nine digits in one run after a word for a telephone, with "es" or "es el" between, or after
// "al", are read digit by digit; before a noun, or not starting as a telephone number does, they
// stay a count.
TEST(SpanishGrammars, TelephoneNumbersAfterTheirWords) {
  testing::VariantTally tally("es");
  const std::vector<std::string> digitNames = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
  uint64_t x = 17;
  const std::vector<std::string> before = {"Mi móvil es ", "Mi teléfono es el ", "Llama al ", "Llámame al ", "Su número es ",
                                           "Mi celular es el ", "WhatsApp: ", "El móvil ", "Tel.: "};
  for (int i = 0; i < 27; ++i) {
    const std::string number = std::string(1, "6789"[i % 4]) + testing::randomDigits(x, 8, 8);
    std::string said;
    for (const char d : number) said += (said.empty() ? "" : " ") + digitNames[static_cast<size_t>(d - '0')];
    const std::string& b = before[static_cast<size_t>(i) % before.size()];
    std::string bSaid = b == "Tel.: " ? "teléfono: " : b == "WhatsApp: " ? "whatsapp: " : b;
    for (const char* after : {".", " o escríbeme.", ""}) {
      const std::string text = b + number + after;
      tally.check("telephone", text, es::normalize(text), bSaid + said + after);
    }
  }
  for (const auto& [written, said] : std::vector<std::pair<const char*, const char*>>{
           {"Son 612345678 personas.", "Son seiscientos doce millones trescientos cuarenta y cinco mil seiscientos setenta y ocho personas."},
           {"llegó al 100000000", "llegó al cien millones"}}) {
    tally.check("telephone", written, es::normalize(written), said);
  }
}

// Versions after a version's word or a singular article, race times with tenths, minutes and
// seconds after "minuto", blood pressures and heartbeats, tolerances, laws with their year, and a
// unit after "por" that only stands before a mark ("por minuto" stays a word).
TEST(SpanishGrammars, VersionsRaceTimesAndMedicine) {
  testing::VariantTally tally("es");
  const auto plain = [](int64_t v) { return icu("%spellout-numbering", v); };
  for (const char* word : {"Python", "la versión", "versión", "el apartado", "la", "el", "Kernel", "actualización"}) {
    for (const auto& [major, minor] : std::vector<std::pair<int64_t, int64_t>>{{3, 10}, {2, 15}, {4, 12}, {12, 30}, {6, 45}}) {
      const std::string text = std::string("Pasa a ser ") + word + " " + std::to_string(major) + "." + std::to_string(minor) + ".";
      tally.check("decimal", text, es::normalize(text),
                  std::string("Pasa a ser ") + word + " " + plain(major) + " punto " + plain(minor) + ".");
    }
  }
  for (const auto& [written, said] : std::vector<std::pair<const char*, const char*>>{
           {"a las 3.10", "a las tres y diez"}, {"a la 1.10", "a la una y diez"},
           {"la IP 192.168.0.12", "la IP uno nueve dos punto uno seis ocho punto cero punto uno dos"},
           {"la versión 2.0.1", "la versión dos punto cero punto uno"}}) {
    tally.check("time", written, es::normalize(written), said);
  }
  for (int64_t m = 1; m <= 59; m += 6) {
    for (const int64_t sec : {0, 5, 42}) {
      const std::string ss = (sec < 10 ? "0" : "") + std::to_string(sec);
      const std::string secSaid = (sec < 10 ? "cero " : "") + plain(sec);
      for (const auto& [tenths, tenthsSaid] : std::vector<std::pair<std::string, std::string>>{{"6", "seis"}, {"62", "sesenta y dos"}}) {
        const std::string text = "Hizo la vuelta en " + std::to_string(m) + ":" + ss + "," + tenths + ".";
        tally.check("time", text, es::normalize(text),
                    "Hizo la vuelta en " + plain(m) + " " + secSaid + " coma " + tenthsSaid + ".");
      }
      const std::string minute = "Empieza en el minuto " + std::to_string(m) + ":" + ss + ".";
      tally.check("time", minute, es::normalize(minute), "Empieza en el minuto " + plain(m) + " " + secSaid + ".");
    }
  }
  for (const auto& [high, low] : std::vector<std::pair<int64_t, int64_t>>{{128, 82}, {120, 80}, {95, 60}, {145, 91}}) {
    const std::string text = "La tensión era de " + std::to_string(high) + "/" + std::to_string(low) + " mmHg.";
    tally.check("measure", text, es::normalize(text),
                "La tensión era de " + plain(high) + " sobre " + icu("%spellout-cardinal-masculine", low) + " milímetros de mercurio.");
  }
  for (const int64_t beats : {58, 72, 101}) {
    const std::string text = "Fue de " + std::to_string(beats) + " lpm de media.";
    tally.check("measure", text, es::normalize(text),
                "Fue de " + icu("%spellout-cardinal-masculine", beats) + " latidos por minuto de media.");
  }
  tally.check("measure", "El eje mide 12 mm ± 0,05 mm.", es::normalize("El eje mide 12 mm ± 0,05 mm."),
              "El eje mide doce milímetros más menos cero coma cero cinco milímetros.");
  for (const char* law : {"Ley", "Real Decreto", "Ley Orgánica", "Directiva"}) {
    for (const auto& [number, year] : std::vector<std::pair<int64_t, int64_t>>{{35, 2006}, {3, 2018}, {463, 2020}, {15, 1999}}) {
      const std::string text = std::string("Según la ") + law + " " + std::to_string(number) + "/" + std::to_string(year) + ", sí.";
      tally.check("cardinal", text, es::normalize(text),
                  std::string("Según la ") + law + " " + plain(number) + " de " + plain(year) + ", sí.");
    }
  }
  for (const char* noun : {"pulsaciones", "revoluciones", "latidos", "palabras"}) {
    for (const auto& [from, to] : std::vector<std::pair<int64_t, int64_t>>{{140, 155}, {60, 80}}) {
      const std::string text = "Es de " + std::to_string(from) + "\u2013" + std::to_string(to) + " " + noun + " por minuto.";
      tally.check("measure", text, es::normalize(text),
                  "Es de " + plain(from) + " a " + plain(to) + " " + noun + " por minuto.");
    }
  }
  tally.check("measure", "Cuesta 5 € por km.", es::normalize("Cuesta 5 € por km."), "Cuesta cinco euros por kilómetro.");
}

}  // namespace spanish_test
}  // namespace
}  // namespace normwright::grammar
