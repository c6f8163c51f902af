#!/usr/bin/env python3
"""Generates the benchmark sample texts: real prose in each of the thirteen code pages.

For every code page a few paragraphs written for the benchmarks are encoded with Python's
codecs, repeated and cut to exactly 8191 bytes (the longest input a call takes) on a whole
character, padded with spaces where a double-byte character would not fit. A single
character of the script is the short input. Every sample is checked: it decodes back with
Python's codec, holds no 0 byte, and avoids the bytes that end a conversion early or make it
fail (unmapped cells, the bytes outside a table).
Writes bench/samples/cp<N>.h, one file per code page.
"""
import os
import sys
import unicodedata
from itertools import combinations

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SAMPLE_BYTES = 8191

ZH_HANS = """\
长江是中国最长的河流，全长约六千三百公里，发源于青藏高原的唐古拉山脉，向东流经十一个省、自治区和直辖市，最后在上海附近注入东海。长江流域气候温和，雨量充沛，自古以来就是中国重要的农业区，人们在这里种植水稻、茶叶和棉花。

沿江的城市各有特色。重庆依山而建，被称为“山城”；武汉地处江汉平原，是交通的枢纽；南京曾是六个朝代的都城，保存着许多古老的城墙和寺庙。每到春天，江边的油菜花开成一片金黄，吸引了大量游客前来拍照。

三峡工程是世界上规模最大的水电站之一。它在防洪、发电和航运方面发挥了重要作用，但也带来了移民和生态保护等问题。科学家们一直在研究如何让经济发展与自然环境保持平衡，让这条古老的河流继续滋养两岸的人民。

喝茶是中国人日常生活的一部分。朋友来访时，主人常常先泡一壶绿茶或者乌龙茶，一边喝茶一边聊天。茶馆里的老人们下棋、读报、听戏，一坐就是一个下午。
"""

JA = """\
日本の春は桜の季節です。三月の終わりから四月の初めにかけて、全国の公園や川沿いで桜の花が咲き、多くの人々がお花見を楽しみます。桜の木の下にシートを広げ、家族や友人と一緒にお弁当を食べたり、歌を歌ったりします。

東京の駅前にある小さな喫茶店では、毎朝ｺｰﾋｰとﾄｰｽﾄのｾｯﾄが人気です。店主は三十年前からこの店を続けていて、常連のお客さんの好みをよく覚えています。「いつものでいいですか」と聞かれると、なんだか安心した気持ちになります。

最近はｽﾏｰﾄﾌｫﾝで電車の時刻を調べたり、ｸﾚｼﾞｯﾄｶｰﾄﾞで支払いをしたりするのが当たり前になりました。それでも、古い商店街では手書きの値札や、ｶﾀｶﾅで書かれた昔ながらの看板を見ることができます。

秋になると、山の木々は赤や黄色に色づきます。京都の寺院には紅葉を見に来た観光客が集まり、静かな庭園を散歩しながら季節の移り変わりを感じています。
"""

KO = """\
서울은 대한민국의 수도이며 한강을 중심으로 발전한 도시입니다. 약 천만 명의 사람들이 이곳에 살고 있으며, 오래된 궁궐과 높은 빌딩이 함께 어우러져 독특한 풍경을 만듭니다.

봄이 되면 여의도 공원에는 벚꽃이 활짝 피어 많은 시민들이 산책을 즐깁니다. 여름에는 한강 둔치에서 자전거를 타거나 돗자리를 펴고 치킨을 먹는 사람들을 쉽게 볼 수 있습니다.

한국 음식은 밥과 국, 그리고 여러 가지 반찬으로 이루어집니다. 김치는 거의 모든 식사에 빠지지 않는 음식이며, 겨울이 오기 전에 가족들이 모여 김장을 하는 것은 오랜 전통입니다.

세종대왕은 백성들이 쉽게 글을 읽고 쓸 수 있도록 한글을 만들었습니다. 한글은 과학적인 원리에 따라 만들어진 문자로, 오늘날에도 많은 학자들의 관심을 받고 있습니다.
"""

ZH_HANT = """\
臺灣位於東亞，是一個四面環海的島嶼。島上有高聳的山脈，也有廣闊的平原，氣候溫暖潮濕，適合種植稻米、水果和茶葉。

臺北是臺灣最大的城市，市中心有許多高樓大廈，也保留著傳統的廟宇和老街。每到晚上，夜市裡擠滿了人潮，攤販賣著各式各樣的小吃，例如蚵仔煎、滷肉飯和珍珠奶茶。

阿里山以日出、雲海和森林鐵路聞名。清晨的時候，遊客們在寒冷的空氣中等待太陽從山後升起，看著金色的光芒照亮整片雲海，心中充滿了感動。

中秋節是重要的傳統節日。家人會在這一天團聚，一起賞月、吃月餅和柚子，也有很多人在門口烤肉，和鄰居分享快樂的時光。
"""

AR = """\
القاهرة هي عاصمة جمهورية مصر العربية وأكبر مدنها، وتقع على ضفاف نهر النيل. يعيش فيها ملايين الناس، وتعد من أقدم المدن في العالم العربي وأكثرها ازدحاما.

في الصباح الباكر تمتلئ الشوارع بالسيارات والحافلات، ويذهب الطلاب إلى المدارس والجامعات. وفي المساء يجلس الأصدقاء في المقاهي الشعبية، يشربون الشاي بالنعناع ويتحدثون عن أخبار اليوم.

الأهرامات في الجيزة من عجائب الدنيا السبع، وقد بنيت قبل أكثر من أربعة آلاف عام. يأتي السياح من كل مكان لرؤيتها، ويتساءلون كيف استطاع المصريون القدماء نقل هذه الحجارة الضخمة.

يحب المصريون الطعام الذي يجمع العائلة، مثل الكشري والفول والملوخية. وفي شهر رمضان تضاء الفوانيس الملونة في الشوارع، ويجتمع الناس حول موائد الإفطار عند غروب الشمس.
"""

HE = """\
ירושלים היא עיר עתיקה שנמצאת בהרי יהודה. ברחובות העיר העתיקה אפשר לראות חומות אבן, שווקים צבעוניים ובתי כנסת, כנסיות ומסגדים הסמוכים זה לזה.

תל אביב שוכנת לחוף הים התיכון והיא מרכז של תרבות, מסחר וטכנולוגיה. בערב יוצאים התושבים לטייל על הטיילת, לשבת בבתי קפה ולהקשיב למוזיקה.

בחורף יורדים גשמים בצפון הארץ, והגבעות מתכסות בפרחים ובעשב ירוק. באביב משפחות רבות יוצאות לטיולים בטבע, עורכות פיקניק ליד המעיינות ונהנות מהאוויר הצח.

הספרייה הלאומית שומרת על כתבי יד נדירים ועל ספרים בשפות רבות. חוקרים מכל העולם מגיעים אליה כדי ללמוד על ההיסטוריה של העם ועל התרבות שלו.
"""

# Code page 1250 is decoded with the values of ISO 8859-2, so this text keeps to letters
# whose bytes are the same in both (no a-ogonek, s-acute, z-acute, s-caron, z-caron,
# t-caron) and to no byte from 0x7F to 0x9F.
CS_PL = """\
Kraków jest jednym z najstarszych miast w Polsce. Przez wiele wieków był głównym miastem kraju, a jego stare miasto z rynkiem i zamkiem na Wawelu jest pełne turystów z całej Europy. Wieczorem na rynku gra muzyka, a w małych kawiarniach można zamówić pyszne ciasto i wypić filiżankę herbaty z miodem.

Latem wiele rodzin jedzie nad morze albo w góry. Na plażach nad Bałtykiem jest wtedy tłoczno, a w Tatrach na szlakach spotyka się setki turystów. Polska kuchnia słynie z pierogów, bigosu i żurku. Babcia często gotuje w niedzielę rosół z makaronem, a na deser piecze sernik albo szarlotkę z jabłek.

Praha je hlavní město České republiky a stojí na řece Vltavě. Staré Město, Karlův most a hrad na Hradčanech patří mezi místa, která chce vidět mnoho lidí z celého světa. V létě se na březích řeky konají koncerty a lidé sedí v zahradách u piva.

Česká kuchyně je známá knedlíky, pečeným masem a zelím. Ke svíčkové se podává brusinková omáčka a kopeček smetany. Po obědě si lidé rádi dají kávu a kousek koláče s tvarohem nebo s povidly.
"""

RU = """\
Москва — столица России и один из крупнейших городов Европы. Город стоит на берегах Москвы-реки, и в нём живёт более двенадцати миллионов человек.

Зимой в Москве холодно и часто идёт снег. Дети катаются на санках в парках, а взрослые спешат на работу в тёплых пальто и меховых шапках. Весной снег тает, на деревьях появляются первые листья, и улицы снова наполняются людьми.

Московское метро известно своими красивыми станциями. Многие из них украшены мозаикой, мрамором и бронзовыми скульптурами, и туристы нередко приходят туда только для того, чтобы посмотреть на эти подземные дворцы.

По вечерам в театрах идут спектакли, а в консерватории звучит классическая музыка. Русская литература, от Пушкина до Чехова, по-прежнему занимает важное место в жизни многих людей.
"""

EL = """\
Η Αθήνα είναι η πρωτεύουσα της Ελλάδας και μία από τις αρχαιότερες πόλεις του κόσμου. Πάνω στον λόφο της Ακρόπολης βρίσκεται ο Παρθενώνας, ένας ναός αφιερωμένος στη θεά Αθηνά.

Το καλοκαίρι πολλοί άνθρωποι ταξιδεύουν στα νησιά του Αιγαίου. Τα λευκά σπίτια, τα γαλάζια παράθυρα και η καθαρή θάλασσα δημιουργούν ένα τοπίο που μένει αξέχαστο.

Η ελληνική κουζίνα βασίζεται στο ελαιόλαδο, στα λαχανικά και στα ψάρια. Στις ταβέρνες οι φίλοι μοιράζονται σαλάτες, τυρί φέτα και ψητό κρέας, ενώ συζητούν μέχρι αργά το βράδυ.

Οι αρχαίοι Έλληνες φιλόσοφοι, όπως ο Σωκράτης, ο Πλάτωνας και ο Αριστοτέλης, έθεσαν ερωτήματα που απασχολούν τους ανθρώπους ακόμη και σήμερα.
"""

TR = """\
İstanbul, Asya ile Avrupa'yı birbirine bağlayan büyük ve tarihi bir şehirdir. Boğaz'ın iki yakasında yaşayan milyonlarca insan her gün vapurlarla ve köprülerle karşıya geçer.

Sabahları simitçiler sokaklarda taze simit satar, insanlar çay bahçelerinde oturup gazete okur. Kapalıçarşı'da halı, baharat ve altın satan yüzlerce dükkân bulunur.

Türk mutfağı çok zengindir. Kebap, dolma, börek ve baklava en sevilen yemekler arasındadır. Misafirlere genellikle Türk kahvesi ikram edilir ve fincanın yanında bir bardak su ile lokum sunulur.

Kışın Karadeniz'de yağmur eksik olmaz, yazın ise Ege ve Akdeniz kıyıları güneşli günlerin tadını çıkarmak isteyen tatilcilerle dolar.
"""

LT_LV = """\
Vilnius yra Lietuvos sostinė, įsikūrusi prie Neries ir Vilnelės upių. Senamiestis su siauromis gatvėmis, bažnyčiomis ir kiemais yra įtrauktas į UNESCO pasaulio paveldo sąrašą.

Vasarą daugelis žmonių važiuoja prie jūros į Palangą arba Kuršių neriją, kur aukštos kopos ir pušynai sukuria ypatingą ramybę.

Rīga ir Latvijas galvaspilsēta un lielākā pilsēta Baltijas valstīs. Vecrīgā var redzēt šauras ieliņas, vecas baznīcas un skaistas jūgendstila ēkas.

Latvieši ļoti mīl dziedāt. Dziesmu un deju svētkos kopā sanāk tūkstošiem dziedātāju no visas valsts, un viņu balsis skan pāri visai pilsētai.
"""

VI = """\
Hà Nội là thủ đô của Việt Nam, nằm bên bờ sông Hồng. Thành phố có nhiều hồ nước đẹp, những con phố cổ và những ngôi chùa đã tồn tại hàng trăm năm.

Mỗi buổi sáng, người dân thường ăn phở hoặc bánh mì trước khi đi làm. Trên vỉa hè, các quán cà phê nhỏ luôn đông khách, và tiếng xe máy vang lên khắp nơi.

Vịnh Hạ Long là một trong những cảnh quan thiên nhiên nổi tiếng nhất của đất nước. Hàng nghìn hòn đảo đá vôi nhô lên từ mặt nước xanh, tạo nên một khung cảnh vô cùng hùng vĩ.

Tết Nguyên Đán là dịp quan trọng nhất trong năm. Các gia đình sum họp, cùng nhau gói bánh chưng, trang trí nhà cửa bằng hoa đào và hoa mai, và chúc nhau một năm mới an lành.
"""

TH = """\
กรุงเทพมหานครเป็นเมืองหลวงของประเทศไทย ตั้งอยู่ริมแม่น้ำเจ้าพระยา เมืองนี้มีวัดวาอารามที่สวยงามมากมาย เช่น วัดพระแก้วและวัดอรุณราชวราราม

ในตอนเช้า พระสงฆ์จะออกบิณฑบาตตามถนน และชาวบ้านจะนำอาหารมาใส่บาตรเพื่อทำบุญ ตลาดน้ำยังคงเป็นสถานที่ที่นักท่องเที่ยวชื่นชอบ เพราะมีผลไม้และอาหารพื้นเมืองให้เลือกชิมมากมาย

อาหารไทยมีรสชาติที่หลากหลาย ทั้งเปรี้ยว หวาน เค็ม และเผ็ด ต้มยำกุ้งและผัดไทยเป็นอาหารที่รู้จักกันทั่วโลก

เทศกาลสงกรานต์จัดขึ้นในเดือนเมษายน ผู้คนจะเล่นสาดน้ำกันอย่างสนุกสนาน และรดน้ำดำหัวผู้ใหญ่เพื่อขอพรในวันขึ้นปีใหม่ไทย
"""


def r(first, last):
    return set(range(first, last + 1))


# code page, Python codec, what the text is, the text, the one character,
# bytes the sample must not hold (cells a conversion stops or fails at beyond what
# Python's codec leaves undefined).
CODE_PAGES = [
    (936, "gbk", "simplified Chinese", ZH_HANS, "中", {0x80}),
    (932, "cp932", "Japanese (kanji, kana, halfwidth katakana)", JA, "日", set()),
    (949, "cp949", "Korean", KO, "한", set()),
    (950, "cp950", "traditional Chinese", ZH_HANT, "國", set()),
    (1256, "cp1256", "Arabic", AR, "ع", set()),
    (1255, "cp1255", "Hebrew", HE, "ש", {0xCA} | r(0xD9, 0xDF) | {0xFB, 0xFC, 0xFF}),
    (1250, "cp1250", "Polish and Czech", CS_PL, "ł", r(0x7F, 0x9F)),
    (1251, "cp1251", "Russian", RU, "ж", {0x98}),
    (1253, "cp1253", "Greek", EL, "Ω", {0xAA, 0xD2, 0xFF}),
    (1254, "cp1254", "Turkish", TR, "ş", set()),
    (1257, "cp1257", "Lithuanian and Latvian", LT_LV, "ė", {0xA1, 0xA5}),
    (1258, "cp1258", "Vietnamese", VI, "ư", set()),
    (874, "cp874", "Thai", TH, "ก", r(0xDB, 0xDE) | r(0xFC, 0xFF)),
]


def encode_char(ch, codec):
    """The bytes of one character as a Windows encoder writes them: precomposed where the
    code page has the character, otherwise a base it has followed by combining marks."""
    try:
        return ch.encode(codec)
    except UnicodeEncodeError:
        pass
    decomposed = unicodedata.normalize("NFD", ch)
    base, marks = decomposed[0], decomposed[1:]
    for keep in range(len(marks), -1, -1):
        for composed_marks in combinations(range(len(marks)), keep):
            composed = unicodedata.normalize("NFC", base + "".join(marks[i] for i in composed_marks))
            rest = [marks[i] for i in range(len(marks)) if i not in composed_marks]
            if len(composed) != 1:
                continue
            try:
                return composed.encode(codec) + b"".join(m.encode(codec) for m in rest)
            except UnicodeEncodeError:
                continue
    raise SystemExit(f"{codec}: cannot encode {ch!r} (U+{ord(ch):04X})")


def encode_chars(text, codec):
    return [encode_char(ch, codec) for ch in text]


def check_1250(text):
    """Every character must have the same byte in code page 1250 and in ISO 8859-2."""
    for ch in set(text):
        if ch.encode("cp1250") != ch.encode("iso8859_2", errors="replace"):
            raise SystemExit(f"1250: {ch!r} has different bytes in cp1250 and iso8859_2")


def build_sample(codec, text):
    chars = encode_chars(text, codec)
    out = bytearray()
    i = 0
    while True:
        char = chars[i % len(chars)]
        if len(out) + len(char) > SAMPLE_BYTES:
            break
        out += char
        i += 1
    out += b" " * (SAMPLE_BYTES - len(out))  # where the next character would not fit whole
    return bytes(out)


def check_sample(code_page, codec, data, forbidden):
    if 0 in data:
        raise SystemExit(f"{code_page}: sample holds a 0 byte")
    data.decode(codec)  # decodes whole: no broken pair, no undefined byte
    if code_page in (936, 932, 949, 950):
        return  # a trail byte may take any value; the codecs checked the pairs
    bad = sorted(set(data) & forbidden)
    if bad:
        raise SystemExit(f"{code_page}: sample holds bytes {' '.join(f'{b:02X}' for b in bad)}")


def render(code_page, what, data, one_char, ch):
    def rows(values):
        return [
            "    " + ", ".join(f"0x{b:02X}" for b in values[k:k + 19]) + ","
            for k in range(0, len(values), 19)
        ]

    lines = [
        "// Generated by tools/gen_bench_samples.py; do not edit.",
        f"// Code page {code_page}: {len(data)} bytes of {what} prose, and one character",
        f"// (U+{ord(ch):04X}) as the short input.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace tessarine::bench {",
        "",
        f"inline constexpr std::uint8_t kText{code_page}[{len(data)}] = {{",
        *rows(data),
        "};",
        "",
        f"inline constexpr std::uint8_t kOneChar{code_page}[{len(one_char)}] = "
        f"{{{', '.join(f'0x{b:02X}' for b in one_char)}}};",
        "",
        "}  // namespace tessarine::bench",
        "",
    ]
    return "\n".join(lines)


def main():
    folder = os.path.join(ROOT, "bench", "samples")
    os.makedirs(folder, exist_ok=True)
    for code_page, codec, what, text, ch, forbidden in CODE_PAGES:
        if code_page == 1250:
            check_1250(text + ch)
        data = build_sample(codec, text)
        one_char = encode_char(ch, codec)
        if len(one_char) != (2 if code_page in (936, 932, 949, 950) else 1):
            raise SystemExit(f"{code_page}: the short input must be one character of the script")
        check_sample(code_page, codec, data, forbidden)
        check_sample(code_page, codec, one_char, forbidden)
        path = os.path.join(folder, f"cp{code_page}.h")
        with open(path, "w", encoding="ascii", newline="\n") as out:
            out.write(render(code_page, what, data, one_char, ch))
        print(f"{path}: {len(data)} bytes, {len(data.decode(codec))} characters")


if __name__ == "__main__":
    sys.exit(main())
