// The parameter file and the console dialogue, run end to end through the
// built program.
#include <gtest/gtest.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

// Gives three amounts and leaves out the payment, so the program has exactly one value to compute.
// It also covers a comment line, blanks around the equals sign and a dollar sign. The text has to
// end with a line feed, because several tests append more lines straight after it, such as
// PAYMENT=1 or STARTYEAR=1998.
const std::string kTypicalNoDate =
    "; loan for the house\nMORTGAGE = $100000\nINTEREST=7.5\nMONTHS=360\n";
// The start date names the month before the first row: June 1998 here gives a schedule that opens
// with July 1998. This string is built from the one above when the program loads, which works
// because constants within one source file are initialised from top to bottom. Keep that order if
// you move them.
const std::string kTypical = kTypicalNoDate + "STARTMONTH=June\nSTARTYEAR=1998\n";

// The payment is 100000 * r / (1 - (1 + r)^-360) with r = 0.075 / 12 = 0.00625, which is 625 /
// 0.89386 = 699.2145. The text has no line feed in front, so each test puts one there itself,
// after the banner, the prompts or the warning, and can show what was printed before the results.
const std::string kResults =
    "Mortgage Amount: $100000.00\nAnnual Interest: 7.50\nNumber of Months: 360.00\n"
    "Monthly Payment: $699.21 (computed)\n";

// Starts and ends with a line feed of its own. A test that expects the results next still adds the
// usual extra line feed, while one that expects the date prompts puts them directly after it.
const std::string kAllFour =
    "\nWARNING - All parameters have been specified.  Recomputing payment.\n";
// The leading line feed ends the line on which the prompts stand, so this text follows them
// directly in the expected output. It goes with exit status 3.
const std::string kTooMany = "\nERROR! - Can't compute with more than one parameter missing.\n";
// The prompts run together on one line because input comes from the test and not from a terminal:
// nobody's typing is echoed, so no line feed appears between them. The payment prompt turns up
// only when fewer than three amounts are known by then, so a run showing all four had at least one
// empty answer.
const std::string kAllPrompts =
    "Mortgage Amount: $Annual Interest: Number of Months: Monthly Payment: $";

using e2e::kScheduleHeader;

// Amount 100000 at 7.5 % over 360 months, paid from July 1998 on.  Worked
// out apart from the program, once in doubles and once to 60 digits; both
// print the same.
const std::string kRowsFromJuly1998 =
    R"(July       1998       625.00        74.21      99925.79          625.00
August     1998       624.54        74.68      99851.11         1249.54
September  1998       624.07        75.15      99775.96         1873.61
October    1998       623.60        75.61      99700.35         2497.21
November   1998       623.13        76.09      99624.26         3120.33
December   1998       622.65        76.56      99547.70         3742.98
January    1999       622.17        77.04      99470.66         4365.16
February   1999       621.69        77.52      99393.13         4986.85
March      1999       621.21        78.01      99315.13         5608.06
April      1999       620.72        78.49      99236.63         6228.78
May        1999       620.23        78.99      99157.64         6849.00
June       1999       619.74        79.48      99078.17         7468.74
July       1999       619.24        79.98      98998.19         8087.98
August     1999       618.74        80.48      98917.71         8706.72
September  1999       618.24        80.98      98836.73         9324.95
October    1999       617.73        81.48      98755.25         9942.68
November   1999       617.22        81.99      98673.26        10559.90
December   1999       616.71        82.51      98590.75        11176.61
January    2000       616.19        83.02      98507.73        11792.80
February   2000       615.67        83.54      98424.19        12408.48
March      2000       615.15        84.06      98340.12        13023.63
April      2000       614.63        84.59      98255.53        13638.25
May        2000       614.10        85.12      98170.42        14252.35
June       2000       613.57        85.65      98084.77        14865.91
July       2000       613.03        86.18      97998.58        15478.94
August     2000       612.49        86.72      97911.86        16091.44
September  2000       611.95        87.27      97824.59        16703.38
October    2000       611.40        87.81      97736.78        17314.79
November   2000       610.85        88.36      97648.42        17925.64
December   2000       610.30        88.91      97559.51        18535.95
January    2001       609.75        89.47      97470.04        19145.69
February   2001       609.19        90.03      97380.02        19754.88
March      2001       608.63        90.59      97289.43        20363.51
April      2001       608.06        91.16      97198.27        20971.56
May        2001       607.49        91.73      97106.55        21579.05
June       2001       606.92        92.30      97014.25        22185.97
July       2001       606.34        92.88      96921.37        22792.31
August     2001       605.76        93.46      96827.92        23398.07
September  2001       605.17        94.04      96733.88        24003.24
October    2001       604.59        94.63      96639.25        24607.83
November   2001       604.00        95.22      96544.03        25211.82
December   2001       603.40        95.81      96448.22        25815.22
January    2002       602.80        96.41      96351.80        26418.03
February   2002       602.20        97.02      96254.79        27020.22
March      2002       601.59        97.62      96157.16        27621.82
April      2002       600.98        98.23      96058.93        28222.80
May        2002       600.37        98.85      95960.09        28823.17
June       2002       599.75        99.46      95860.62        29422.92
July       2002       599.13       100.09      95760.54        30022.05
August     2002       598.50       100.71      95659.82        30620.55
September  2002       597.87       101.34      95558.48        31218.42
October    2002       597.24       101.97      95456.51        31815.66
November   2002       596.60       102.61      95353.90        32412.27
December   2002       595.96       103.25      95250.65        33008.23
January    2003       595.32       103.90      95146.75        33603.55
February   2003       594.67       104.55      95042.20        34198.21
March      2003       594.01       105.20      94937.00        34792.23
April      2003       593.36       105.86      94831.14        35385.58
May        2003       592.69       106.52      94724.62        35978.28
June       2003       592.03       107.19      94617.44        36570.31
July       2003       591.36       107.86      94509.58        37161.67
August     2003       590.68       108.53      94401.05        37752.35
September  2003       590.01       109.21      94291.84        38342.36
October    2003       589.32       109.89      94181.95        38931.68
November   2003       588.64       110.58      94071.38        39520.32
December   2003       587.95       111.27      93960.11        40108.26
January    2004       587.25       111.96      93848.14        40695.52
February   2004       586.55       112.66      93735.48        41282.07
March      2004       585.85       113.37      93622.11        41867.91
April      2004       585.14       114.08      93508.04        42453.05
May        2004       584.43       114.79      93393.25        43037.48
June       2004       583.71       115.51      93277.74        43621.18
July       2004       582.99       116.23      93161.51        44204.17
August     2004       582.26       116.96      93044.56        44786.43
September  2004       581.53       117.69      92926.87        45367.96
October    2004       580.79       118.42      92808.45        45948.75
November   2004       580.05       119.16      92689.29        46528.80
December   2004       579.31       119.91      92569.38        47108.11
January    2005       578.56       120.66      92448.72        47686.67
February   2005       577.80       121.41      92327.31        48264.48
March      2005       577.05       122.17      92205.15        48841.52
April      2005       576.28       122.93      92082.21        49417.80
May        2005       575.51       123.70      91958.51        49993.32
June       2005       574.74       124.47      91834.04        50568.06
July       2005       573.96       125.25      91708.79        51142.02
August     2005       573.18       126.03      91582.75        51715.20
September  2005       572.39       126.82      91455.93        52287.59
October    2005       571.60       127.61      91328.32        52859.19
November   2005       570.80       128.41      91199.90        53429.99
December   2005       570.00       129.22      91070.69        53999.99
January    2006       569.19       130.02      90940.66        54569.19
February   2006       568.38       130.84      90809.83        55137.56
March      2006       567.56       131.65      90678.18        55705.13
April      2006       566.74       132.48      90545.70        56271.86
May        2006       565.91       133.30      90412.40        56837.77
June       2006       565.08       134.14      90278.26        57402.85
July       2006       564.24       134.98      90143.28        57967.09
August     2006       563.40       135.82      90007.47        58530.49
September  2006       562.55       136.67      89870.80        59093.03
October    2006       561.69       137.52      89733.28        59654.73
November   2006       560.83       138.38      89594.89        60215.56
December   2006       559.97       139.25      89455.65        60775.53
January    2007       559.10       140.12      89315.53        61334.62
February   2007       558.22       140.99      89174.54        61892.85
March      2007       557.34       141.87      89032.66        62450.19
April      2007       556.45       142.76      88889.90        63006.64
May        2007       555.56       143.65      88746.25        63562.20
June       2007       554.66       144.55      88601.70        64116.87
July       2007       553.76       145.45      88456.25        64670.63
August     2007       552.85       146.36      88309.88        65223.48
September  2007       551.94       147.28      88162.61        65775.42
October    2007       551.02       148.20      88014.41        66326.43
November   2007       550.09       149.12      87865.28        66876.52
December   2007       549.16       150.06      87715.23        67425.68
January    2008       548.22       150.99      87564.23        67973.90
February   2008       547.28       151.94      87412.29        68521.18
March      2008       546.33       152.89      87259.41        69067.50
April      2008       545.37       153.84      87105.56        69612.88
May        2008       544.41       154.80      86950.76        70157.29
June       2008       543.44       155.77      86794.99        70700.73
July       2008       542.47       156.75      86638.24        71243.20
August     2008       541.49       157.73      86480.52        71784.69
September  2008       540.50       158.71      86321.80        72325.19
October    2008       539.51       159.70      86162.10        72864.70
November   2008       538.51       160.70      86001.40        73403.21
December   2008       537.51       161.71      85839.69        73940.72
January    2009       536.50       162.72      85676.98        74477.22
February   2009       535.48       163.73      85513.24        75012.70
March      2009       534.46       164.76      85348.49        75547.16
April      2009       533.43       165.79      85182.70        76080.59
May        2009       532.39       166.82      85015.88        76612.98
June       2009       531.35       167.87      84848.01        77144.33
July       2009       530.30       168.91      84679.10        77674.63
August     2009       529.24       169.97      84509.13        78203.87
September  2009       528.18       171.03      84338.10        78732.05
October    2009       527.11       172.10      84165.99        79259.17
November   2009       526.04       173.18      83992.82        79785.21
December   2009       524.96       174.26      83818.56        80310.16
January    2010       523.87       175.35      83643.21        80834.03
February   2010       522.77       176.44      83466.77        81356.80
March      2010       521.67       177.55      83289.22        81878.46
April      2010       520.56       178.66      83110.56        82399.02
May        2010       519.44       179.77      82930.79        82918.46
June       2010       518.32       180.90      82749.89        83436.78
July       2010       517.19       182.03      82567.86        83953.97
August     2010       516.05       183.17      82384.70        84470.02
September  2010       514.90       184.31      82200.39        84984.92
October    2010       513.75       185.46      82014.93        85498.67
November   2010       512.59       186.62      81828.30        86011.27
December   2010       511.43       187.79      81640.52        86522.69
January    2011       510.25       188.96      81451.56        87032.95
February   2011       509.07       190.14      81261.41        87542.02
March      2011       507.88       191.33      81070.08        88049.90
April      2011       506.69       192.53      80877.56        88556.59
May        2011       505.48       193.73      80683.83        89062.07
June       2011       504.27       194.94      80488.89        89566.35
July       2011       503.06       196.16      80292.73        90069.40
August     2011       501.83       197.38      80095.34        90571.23
September  2011       500.60       198.62      79896.72        91071.83
October    2011       499.35       199.86      79696.86        91571.18
November   2011       498.11       201.11      79495.75        92069.29
December   2011       496.85       202.37      79293.39        92566.14
January    2012       495.58       203.63      79089.76        93061.72
February   2012       494.31       204.90      78884.85        93556.03
March      2012       493.03       206.18      78678.67        94049.06
April      2012       491.74       207.47      78471.20        94540.80
May        2012       490.44       208.77      78262.43        95031.25
June       2012       489.14       210.07      78052.35        95520.39
July       2012       487.83       211.39      77840.97        96008.22
August     2012       486.51       212.71      77628.26        96494.72
September  2012       485.18       214.04      77414.22        96979.90
October    2012       483.84       215.38      77198.84        97463.74
November   2012       482.49       216.72      76982.12        97946.23
December   2012       481.14       218.08      76764.05        98427.37
January    2013       479.78       219.44      76544.61        98907.14
February   2013       478.40       220.81      76323.80        99385.55
March      2013       477.02       222.19      76101.60        99862.57
April      2013       475.64       223.58      75878.02       100338.21
May        2013       474.24       224.98      75653.05       100812.45
June       2013       472.83       226.38      75426.67       101285.28
July       2013       471.42       227.80      75198.87       101756.69
August     2013       469.99       229.22      74969.65       102226.69
September  2013       468.56       230.65      74738.99       102695.25
October    2013       467.12       232.10      74506.90       103162.37
November   2013       465.67       233.55      74273.35       103628.03
December   2013       464.21       235.01      74038.34       104092.24
January    2014       462.74       236.47      73801.87       104554.98
February   2014       461.26       237.95      73563.92       105016.24
March      2014       459.77       239.44      73324.48       105476.02
April      2014       458.28       240.94      73083.54       105934.30
May        2014       456.77       242.44      72841.10       106391.07
June       2014       455.26       243.96      72597.14       106846.32
July       2014       453.73       245.48      72351.66       107300.06
August     2014       452.20       247.02      72104.64       107752.25
September  2014       450.65       248.56      71856.08       108202.91
October    2014       449.10       250.11      71605.97       108652.01
November   2014       447.54       251.68      71354.29       109099.55
December   2014       445.96       253.25      71101.04       109545.51
January    2015       444.38       254.83      70846.20       109989.89
February   2015       442.79       256.43      70589.78       110432.68
March      2015       441.19       258.03      70331.75       110873.87
April      2015       439.57       259.64      70072.11       111313.44
May        2015       437.95       261.26      69810.85       111751.39
June       2015       436.32       262.90      69547.95       112187.71
July       2015       434.67       264.54      69283.41       112622.38
August     2015       433.02       266.19      69017.22       113055.40
September  2015       431.36       267.86      68749.36       113486.76
October    2015       429.68       269.53      68479.83       113916.45
November   2015       428.00       271.22      68208.61       114344.44
December   2015       426.30       272.91      67935.70       114770.75
January    2016       424.60       274.62      67661.09       115195.35
February   2016       422.88       276.33      67384.75       115618.23
March      2016       421.15       278.06      67106.69       116039.38
April      2016       419.42       279.80      66826.90       116458.80
May        2016       417.67       281.55      66545.35       116876.47
June       2016       415.91       283.31      66262.04       117292.38
July       2016       414.14       285.08      65976.97       117706.51
August     2016       412.36       286.86      65690.11       118118.87
September  2016       410.56       288.65      65401.46       118529.43
October    2016       408.76       290.46      65111.00       118938.19
November   2016       406.94       292.27      64818.73       119345.14
December   2016       405.12       294.10      64524.63       119750.25
January    2017       403.28       295.94      64228.70       120153.53
February   2017       401.43       297.79      63930.91       120554.96
March      2017       399.57       299.65      63631.27       120954.53
April      2017       397.70       301.52      63329.75       121352.23
May        2017       395.81       303.40      63026.34       121748.04
June       2017       393.91       305.30      62721.04       122141.95
July       2017       392.01       307.21      62413.84       122533.96
August     2017       390.09       309.13      62104.71       122924.04
September  2017       388.15       311.06      61793.65       123312.20
October    2017       386.21       313.00      61480.64       123698.41
November   2017       384.25       314.96      61165.68       124082.66
December   2017       382.29       316.93      60848.75       124464.95
January    2018       380.30       318.91      60529.84       124845.25
February   2018       378.31       320.90      60208.94       125223.56
March      2018       376.31       322.91      59886.03       125599.87
April      2018       374.29       324.93      59561.11       125974.16
May        2018       372.26       326.96      59234.15       126346.42
June       2018       370.21       329.00      58905.15       126716.63
July       2018       368.16       331.06      58574.09       127084.79
August     2018       366.09       333.13      58240.96       127450.87
September  2018       364.01       335.21      57905.75       127814.88
October    2018       361.91       337.30      57568.45       128176.79
November   2018       359.80       339.41      57229.04       128536.59
December   2018       357.68       341.53      56887.51       128894.27
January    2019       355.55       343.67      56543.84       129249.82
February   2019       353.40       345.82      56198.02       129603.22
March      2019       351.24       347.98      55850.05       129954.46
April      2019       349.06       350.15      55499.89       130303.52
May        2019       346.87       352.34      55147.55       130650.40
June       2019       344.67       354.54      54793.01       130995.07
July       2019       342.46       356.76      54436.25       131337.52
August     2019       340.23       358.99      54077.27       131677.75
September  2019       337.98       361.23      53716.03       132015.73
October    2019       335.73       363.49      53352.54       132351.46
November   2019       333.45       365.76      52986.78       132684.91
December   2019       331.17       368.05      52618.74       133016.08
January    2020       328.87       370.35      52248.39       133344.95
February   2020       326.55       372.66      51875.73       133671.50
March      2020       324.22       374.99      51500.74       133995.72
April      2020       321.88       377.33      51123.40       134317.60
May        2020       319.52       379.69      50743.71       134637.12
June       2020       317.15       382.07      50361.64       134954.27
July       2020       314.76       384.45      49977.19       135269.03
August     2020       312.36       386.86      49590.33       135581.39
September  2020       309.94       389.27      49201.05       135891.33
October    2020       307.51       391.71      48809.35       136198.84
November   2020       305.06       394.16      48415.19       136503.89
December   2020       302.59       396.62      48018.57       136806.49
January    2021       300.12       399.10      47619.47       137106.60
February   2021       297.62       401.59      47217.88       137404.23
March      2021       295.11       404.10      46813.78       137699.34
April      2021       292.59       406.63      46407.15       137991.92
May        2021       290.04       409.17      45997.98       138281.97
June       2021       287.49       411.73      45586.25       138569.46
July       2021       284.91       414.30      45171.95       138854.37
August     2021       282.32       416.89      44755.06       139136.70
September  2021       279.72       419.50      44335.57       139416.41
October    2021       277.10       422.12      43913.45       139693.51
November   2021       274.46       424.76      43488.69       139967.97
December   2021       271.80       427.41      43061.28       140239.77
January    2022       269.13       430.08      42631.20       140508.91
February   2022       266.45       432.77      42198.43       140775.35
March      2022       263.74       435.47      41762.96       141039.09
April      2022       261.02       438.20      41324.76       141300.11
May        2022       258.28       440.93      40883.83       141558.39
June       2022       255.52       443.69      40440.14       141813.92
July       2022       252.75       446.46      39993.67       142066.67
August     2022       249.96       449.25      39544.42       142316.63
September  2022       247.15       452.06      39092.36       142563.78
October    2022       244.33       454.89      38637.47       142808.11
November   2022       241.48       457.73      38179.74       143049.59
December   2022       238.62       460.59      37719.15       143288.21
January    2023       235.74       463.47      37255.68       143523.96
February   2023       232.85       466.37      36789.31       143756.81
March      2023       229.93       469.28      36320.03       143986.74
April      2023       227.00       472.21      35847.82       144213.74
May        2023       224.05       475.17      35372.65       144437.79
June       2023       221.08       478.14      34894.52       144658.87
July       2023       218.09       481.12      34413.39       144876.96
August     2023       215.08       484.13      33929.26       145092.04
September  2023       212.06       487.16      33442.10       145304.10
October    2023       209.01       490.20      32951.90       145513.11
November   2023       205.95       493.27      32458.64       145719.06
December   2023       202.87       496.35      31962.29       145921.93
January    2024       199.76       499.45      31462.84       146121.69
February   2024       196.64       502.57      30960.27       146318.34
March      2024       193.50       505.71      30454.56       146511.84
April      2024       190.34       508.87      29945.68       146702.18
May        2024       187.16       512.05      29433.63       146889.34
June       2024       183.96       515.25      28918.37       147073.30
July       2024       180.74       518.47      28399.90       147254.04
August     2024       177.50       521.72      27878.18       147431.54
September  2024       174.24       524.98      27353.21       147605.78
October    2024       170.96       528.26      26824.95       147776.74
November   2024       167.66       531.56      26293.39       147944.39
December   2024       164.33       534.88      25758.51       148108.72
January    2025       160.99       538.22      25220.29       148269.72
February   2025       157.63       541.59      24678.70       148427.34
March      2025       154.24       544.97      24133.73       148581.58
April      2025       150.84       548.38      23585.35       148732.42
May        2025       147.41       551.81      23033.54       148879.83
June       2025       143.96       555.25      22478.29       149023.79
July       2025       140.49       558.73      21919.56       149164.28
August     2025       137.00       562.22      21357.34       149301.27
September  2025       133.48       565.73      20791.61       149434.76
October    2025       129.95       569.27      20222.35       149564.71
November   2025       126.39       572.82      19649.52       149691.10
December   2025       122.81       576.40      19073.12       149813.90
January    2026       119.21       580.01      18493.11       149933.11
February   2026       115.58       583.63      17909.48       150048.69
March      2026       111.93       587.28      17322.20       150160.63
April      2026       108.26       590.95      16731.25       150268.89
May        2026       104.57       594.64      16136.60       150373.46
June       2026       100.85       598.36      15538.24       150474.32
July       2026        97.11       602.10      14936.14       150571.43
August     2026        93.35       605.86      14330.28       150664.78
September  2026        89.56       609.65      13720.63       150754.34
October    2026        85.75       613.46      13107.17       150840.10
November   2026        81.92       617.29      12489.87       150922.02
December   2026        78.06       621.15      11868.72       151000.08
January    2027        74.18       625.04      11243.68       151074.26
February   2027        70.27       628.94      10614.74       151144.53
March      2027        66.34       632.87       9981.87       151210.87
April      2027        62.39       636.83       9345.04       151273.26
May        2027        58.41       640.81       8704.23       151331.67
June       2027        54.40       644.81       8059.42       151386.07
July       2027        50.37       648.84       7410.58       151436.44
August     2027        46.32       652.90       6757.68       151482.76
September  2027        42.24       656.98       6100.70       151524.99
October    2027        38.13       661.09       5439.61       151563.12
November   2027        34.00       665.22       4774.40       151597.12
December   2027        29.84       669.37       4105.02       151626.96
January    2028        25.66       673.56       3431.47       151652.62
February   2028        21.45       677.77       2753.70       151674.06
March      2028        17.21       682.00       2071.69       151691.27
April      2028        12.95       686.27       1385.43       151704.22
May        2028         8.66       690.56        694.87       151712.88
June       2028         4.34       694.87          0.00       151717.22
)";

// The rows rest on the unrounded payment. The last running total shows it: 360 * 699.2145 is
// 251717.22, less the 100000 borrowed is 151717.22. With the payment cut to 699.21 the total would
// be 251715.60 - 100000 = 151715.60. Anyone who works the table out again must round when printing
// and not before.
const std::string kTypicalSchedule = kScheduleHeader + kRowsFromJuly1998;

// Builds the entire expected output and not just the message. Since the tests compare it for
// equality, a prompt or warning printed before the error would make them fail. The name goes in
// exactly as it was given on the command line.
std::string CannotOpen(const std::string& name) {
    return e2e::kBanner + "\nERROR! - Cannot open \"" + name + "\".\n";
}

// Like the function above, this is the complete output from the banner on. A bad line and a file
// that cannot be opened share exit status 2, so the wording is what tells the two apart in these
// tests.
std::string BadSyntax(const std::string& name) {
    return e2e::kBanner + "\nERROR! - Invalid syntax in source file \"" + name + "\".\n";
}

// ---------------------------------------------------------------------
// The usual road

TEST(InputEndToEnd, TypicalFileWithScheduleAsksOnlyForTheStartDate) {
    // Each test makes a scratch folder of its own and hands its path to the run, so short names
    // such as loan.txt refer to files in that folder and tests do not see each other's files.
    e2e::ScratchDir dir;
    dir.Write("loan.txt", kTypicalNoDate);
    // Only two answers are supplied, both for the date. If the program asked for an amount first,
    // that prompt would take "June" as its answer and the output would no longer match.
    e2e::Result r = e2e::Run({"loan.txt", "-s"}, "June\n1998\n", dir.path().string());
    // The date prompts come before the results, although the date matters only to the schedule
    // after them. All questions are thus settled before anything is computed and printed. The line
    // feed after the prompts is the one that precedes the results in every successful run here.
    EXPECT_EQ(r.out, e2e::kBanner + "Start Month : Start Year: \n" + kResults + kTypicalSchedule);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST(InputEndToEnd, FileWithTheStartDateAsksNothing) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", kTypical);
    // The typed date is a decoy. A program that asked for the date in spite of the file would show
    // the prompts, and if it took the answer its rows would begin with November 2001 instead of
    // July 1998.
    e2e::Result r = e2e::Run({"loan.txt", "-s"}, "Oct\n2001\n", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + "\n" + kResults + kTypicalSchedule);
    EXPECT_EQ(r.status, 0);
}

// The file is read first, then the missing amount is asked, then the date.
TEST(InputEndToEnd, FileThenAmountPromptThenStartDate) {
    e2e::ScratchDir dir;
    dir.Write("part.txt", "MORTGAGE=100000\nINTEREST=7.5\n");
    // Here the option stands before the file name, the other way round from the tests above, and
    // both orders must work. The answer 360 completes the three amounts, so no payment prompt
    // follows and the next line is read as the month. The short, lower-case "jun" must give the
    // same schedule as "June".
    e2e::Result r = e2e::Run({"-s", "part.txt"}, "360\njun\n1998\n", dir.path().string());
    // The prompts appear in the order in which the answers were typed. A program that asked for
    // the date first would read 360 as the month and print its prompts in another order.
    EXPECT_EQ(r.out, e2e::kBanner + "Number of Months: Start Month : Start Year: \n" + kResults +
                         kTypicalSchedule);
    EXPECT_EQ(r.status, 0);
}

TEST(InputEndToEnd, AllFourWarningComesBeforeTheStartDate) {
    e2e::ScratchDir dir;
    // The given payment of 1 is far from the right one, so the result shows which value was used:
    // 699.21 marked as computed means that the payment in the file was dropped.
    dir.Write("four.txt", kTypicalNoDate + "PAYMENT=1\n");
    e2e::Result r = e2e::Run({"four.txt", "-s"}, "JUNE\n1998\n", dir.path().string());
    // The warning stands between the banner and the date prompts. It can be given as soon as the
    // amounts are known, and the run then carries on as if the payment had been left out, up to a
    // normal end with status 0.
    EXPECT_EQ(r.out, e2e::kBanner + kAllFour + "Start Month : Start Year: \n" + kResults +
                         kTypicalSchedule);
    EXPECT_EQ(r.status, 0);
}

TEST(InputEndToEnd, AllFourWarningRecomputesThePayment) {
    e2e::ScratchDir dir;
    // The payment is the first line here and the last line in the test above. The outcome has to
    // be the same, since which amount gets recomputed does not depend on the order of lines in the
    // file. The dollar sign is accepted in front of this amount too.
    dir.Write("four.txt", "PAYMENT=$5\n" + kTypicalNoDate);
    e2e::Result r = e2e::Run({"four.txt"}, "", dir.path().string());
    // No schedule is wanted, so no start date is asked even though the file holds none. The
    // results follow the warning after the usual empty line.
    EXPECT_EQ(r.out, e2e::kBanner + kAllFour + "\n" + kResults);
    EXPECT_EQ(r.status, 0);
}

TEST(InputEndToEnd, EmptyAnswerPicksTheAmount) {
    e2e::ScratchDir dir;
    // The first answer is an empty line, which leaves the mortgage open. The next two make only
    // two known amounts, so the payment is asked as well, and 699.21 becomes the third.
    e2e::Result r = e2e::Run({}, "\n7.5\n360\n699.21\n", dir.path().string());
    // The mortgage does not come back as 100000, because the typed payment is rounded to the cent:
    // 100000 * 699.21 / 699.2145 is 99999.36. The mark "(computed)" moves to the amount that was
    // left empty, and the payment line loses it.
    EXPECT_EQ(r.out, e2e::kBanner + kAllPrompts +
                         "\nMortgage Amount: $99999.36 (computed)\nAnnual Interest: 7.50\n"
                         "Number of Months: 360.00\nMonthly Payment: $699.21\n");
    EXPECT_EQ(r.status, 0);
}

// ---------------------------------------------------------------------
// Too many amounts missing

struct TooFewCase {
    // Used both as the ending of the test name and as the text in failure messages, so it must be
    // unique within the suite and made of letters, digits and underscores, which is what
    // GoogleTest accepts in a test name.
    const char* name;
    std::vector<std::string> args;
    std::string file;  // written as one.txt unless empty
    std::string typed;
    // Kept apart for each case because an amount found in the file is not asked for again, so the
    // list of prompts gets shorter by that one.
    std::string prompts;  // everything between the banner and the error
};

// GoogleTest finds this function through the type of its argument, so it has to stay in the same
// namespace as the struct. Without it a failing case would be shown as a dump of the struct's
// bytes instead of its name.
void PrintTo(const TooFewCase& c, std::ostream* os) { *os << c.name; }

// An empty fixture: it serves to tie the parameter type to a suite name. Everything a case needs
// is made inside the test body, so no state passes from one case to the next.
class TooFewAmounts : public testing::TestWithParam<TooFewCase> {};

// Every amount prompt is still shown, and the start date is never asked
// once the run has failed, even with a schedule wanted.
TEST_P(TooFewAmounts, EndWithStatus3) {
    const TooFewCase& c = GetParam();
    e2e::ScratchDir dir;
    // An empty string means that no file is written at all, which is not the same as an empty
    // file. Cases that leave it empty must not name one.txt among their arguments, or the run
    // would end with the message for a file that cannot be opened.
    if (!c.file.empty())
        dir.Write("one.txt", c.file);
    e2e::Result r = e2e::Run(c.args, c.typed, dir.path().string());
    // The prompts and the error have to be the whole output. In the case run with -s, any "Start
    // Month" prompt would therefore show up as a difference.
    EXPECT_EQ(r.out, e2e::kBanner + c.prompts + kTooMany);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "");
}

// Two different roads to an unknown amount are covered: input that has ended, and a line with
// nothing on it. In the last case 360 and 699.21 are good answers, but two of the four amounts are
// still open, and the program can solve for one.
INSTANTIATE_TEST_SUITE_P(
    Input, TooFewAmounts,
    testing::Values(TooFewCase{"EndOfInputWithNoFile", {}, "", "", kAllPrompts},
                    TooFewCase{"EndOfInputWithOneAmountInTheFile",
                               {"one.txt", "-s"},
                               "MORTGAGE=100000\n",
                               "",
                               "Annual Interest: Number of Months: Monthly Payment: $"},
                    TooFewCase{"TwoEmptyAnswers", {}, "", "\n\n360\n699.21\n", kAllPrompts}),
    [](const testing::TestParamInfo<TooFewCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------
// Files that cannot be read

// Root may read any file whatever its mode.  While this lives, programs
// this process starts get none of root's capabilities, so a file without
// read permission is closed to them as to anyone else.  Elsewhere, or
// where the bit cannot be set, nothing changes.
class ChildrenWithoutRootPowers {
  public:
    // Remembers the bits as they were, so that the destructor can put back exactly those. The call
    // gives -1 when it fails.
    ChildrenWithoutRootPowers() : saved_(prctl(PR_GET_SECUREBITS)) {
        // The old bits are kept and one is added. The check for a negative value must come first:
        // -1 has every bit set, so combining it with the new bit would ask the kernel for all of
        // them. An ordinary user may not set the bit, so the call fails for them and set_ stays
        // false. The test process keeps its present capabilities, as the bit takes effect when a
        // program is started.
        set_ = saved_ >= 0 && prctl(PR_SET_SECUREBITS, saved_ | SECBIT_NOROOT) == 0;
    }
    // False only for root that keeps its powers: it may set no such bit.
    bool held() const { return set_ || geteuid() != 0; }
    // Puts the old bits back only if the constructor changed them. This matters because the bits
    // belong to the running process and not to one test: left in place, they would also apply to
    // programs started by later tests. A destructor has no way to report an error, so the result
    // is dropped on purpose.
    ~ChildrenWithoutRootPowers() {
        if (set_)
            static_cast<void>(prctl(PR_SET_SECUREBITS, saved_));
    }
    // A copy would have a destructor too, and would put the old bits back at its own end, while
    // the original was still meant to hold them off. With copying deleted and no move declared,
    // one object stands for one change.
    ChildrenWithoutRootPowers(const ChildrenWithoutRootPowers&) = delete;
    ChildrenWithoutRootPowers& operator=(const ChildrenWithoutRootPowers&) = delete;

  private:
    // Negative when the bits could not be read. In that case set_ stays false and this value is
    // never passed back to the kernel.
    int saved_;
    // True once this object has changed the bits, and so the sign that there is something to undo.
    bool set_ = false;
};

// The last two members have defaults, so a case that needs no preparation can stop after its
// argument, as the one for the working folder does.
struct UnopenableCase {
    const char* name;
    // Also the name expected in the error message, slashes and dots included, so the program must
    // not tidy the path before it prints it.
    std::string arg;                                     // the file as named
    // Null when nothing has to be made: the working folder and /proc/self/mem are there already,
    // and for the missing file the point is that nothing is there.
    void (*make)(const e2e::ScratchDir& dir) = nullptr;  // what stands there
    bool root_could_read = false;                        // only its mode keeps the file closed
};

void PrintTo(const UnopenableCase& c, std::ostream* os) { *os << c.name; }

// Serves two cases, "sub" and "./sub/", which name the same folder in different ways.
void EmptyFolder(const e2e::ScratchDir& dir) {
    std::filesystem::create_directory(dir.path() / "sub");
}

void UnreadableFile(const e2e::ScratchDir& dir) {
    // The content is a good parameter file on purpose. If the program managed to read it, the run
    // would get past this point and ask for the start date, so the error can only come from the
    // file being closed to it.
    std::string path = dir.Write("secret.txt", kTypicalNoDate);
    // The mode is changed after writing, since a file with mode 0 could not be opened for writing
    // by an ordinary user. An ASSERT macro returns from the function it stands in, which is why
    // this helper returns void.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
}

// Every file in the folder, by name, with its bytes; a folder as "<folder>".
std::map<std::string, std::string> Contents(const e2e::ScratchDir& dir) {
    // A map keeps its entries sorted by name, so two listings can be compared directly although a
    // folder may be walked in any order. The comparison notices a file that was added or removed
    // as well as one whose bytes changed.
    std::map<std::string, std::string> files;
    // Goes down into subfolders, so a file left inside "sub" would be noticed too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        // The name is made relative to the scratch folder by working on the text of the path
        // alone. That is the form Read takes, and it lets files in subfolders keep distinct names
        // such as sub/loan.txt.
        std::string name = entry.path().lexically_relative(dir.path()).string();
        // A folder has no bytes to read, so it gets a fixed marker. It still counts as an entry,
        // and turning it into a file would be seen.
        files[name] = entry.is_directory() ? "<folder>" : dir.Read(name);
    }
    return files;
}

class Unopenable : public testing::TestWithParam<UnopenableCase> {};

// The run ends before anything is asked, and leaves the file it was given
// and an earlier schedule file exactly as they were.
TEST_P(Unopenable, EndsWithStatus2AndTouchesNoFile) {
    const UnopenableCase& c = GetParam();
    e2e::ScratchDir dir;
    // Cases without a preparing function hold a null pointer here, and calling through it would
    // crash the test program.
    if (c.make != nullptr)
        c.make(dir);
    // This is the file that the option -sout.txt names. A program that opened its schedule file
    // before it had read the parameters would empty it or write over it, and the comparison at the
    // end would show that.
    dir.Write("out.txt", "an earlier schedule\n");
    // Taken after both the case's own file or folder and the earlier schedule are in place, and
    // before the run, so that any difference later is the work of the program.
    const auto before = Contents(dir);
    // Declared outside the block so that the result outlives it. The capability change then covers
    // the run alone and has been undone by the time the results are checked.
    e2e::Result r;
    {
        // Must exist before the program is started, because a child process takes over these bits
        // when it is created. The end of the block restores them, also when the test leaves early
        // through the skip below.
        ChildrenWithoutRootPowers powerless;
        // Only the case that relies on file permissions can be skipped. The others fail for root
        // as well, since a folder or a missing file does not become readable through extra powers,
        // so they run everywhere.
        if (c.root_could_read && !powerless.held())
            GTEST_SKIP() << "root's powers cannot be dropped here";
        // Answers for three amounts are waiting, so a program that carried on would not be stopped
        // by a lack of input. Its prompts would then appear in the output, which is expected to
        // hold nothing but the banner and the error.
        r = e2e::Run({c.arg, "-sout.txt"}, "100000\n7.5\n360\n", dir.path().string());
    }
    EXPECT_EQ(r.out, CannotOpen(c.arg));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "");
    // Compares the whole folder and not just out.txt, so stray files are caught along with changed
    // ones.
    EXPECT_EQ(Contents(dir), before);
}

// The cases fail at different moments. A missing file or one without read permission is refused on
// opening, while on Linux a folder can be opened for reading and gives its error at the first
// read. The program must report both kinds with the same message, so a check on opening alone is
// not enough.
INSTANTIATE_TEST_SUITE_P(Files, Unopenable,
                         testing::Values(UnopenableCase{"Folder", "sub", EmptyFolder},
                                         UnopenableCase{"FolderWithSlashes", "./sub/", EmptyFolder},
                                         UnopenableCase{"WorkingFolder", "."},
                                         // Opens, and then every read fails.
                                         UnopenableCase{"ProcSelfMem", "/proc/self/mem"},
                                         UnopenableCase{"NoReadPermission", "secret.txt",
                                                        UnreadableFile, true},
                                         UnopenableCase{"Missing", "no/such.txt"}),
                         [](const testing::TestParamInfo<UnopenableCase>& info) {
                             // The name is held as a C string, while GoogleTest wants a
                             // std::string back from a naming function, hence the conversion.
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------
// Bad lines

// Which lines are bad is the reader's unit table; any of them ends the
// program the same way.
struct BadFileCase {
    const char* name;
    // Written to the file as it stands. A case can therefore leave out the last line feed or carry
    // bytes that are not plain text.
    std::string bytes;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

// Gives the cases a suite of their own, so that they all pass through the one test below and
// differ in nothing but the bytes of the file.
class BadFile : public testing::TestWithParam<BadFileCase> {};

// The first bad line ends the run before any prompt, and no schedule file
// is created.
TEST_P(BadFile, EndsTheRunWithStatus2) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", GetParam().bytes);
    // The input answers every question a run could ask, three amounts and a date. If the bad line
    // were merely skipped, the program could go on to the end and write out.txt, so both the
    // prompts and the file would give it away.
    e2e::Result r =
        e2e::Run({"loan.txt", "-sout.txt"}, "100000\n7.5\n360\njun\n1998\n", dir.path().string());
    EXPECT_EQ(r.out, BadSyntax("loan.txt"));
    EXPECT_EQ(r.status, 2);
    // Read gives the text "<missing>" for a file that is not there. Together with the case that
    // goes bad at the very end of the file, this demands that the schedule file is not created
    // until the whole parameter file has been accepted.
    EXPECT_EQ(dir.Read("out.txt"), "<missing>");
}

// Most cases put the bad line after three good amounts, enough for a complete computation, so good
// lines before it must not rescue the run. "Ju" is refused because it could be June or July, while
// "Jun" is enough elsewhere. Blanks around the equals sign are allowed, but not before the
// keyword. A byte-order mark is accepted at the start of a file and nowhere later.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadFile,
    testing::Values(
        BadFileCase{"BlankBeforeKeyword", " MORTGAGE=5\n"},
        BadFileCase{"BadLastLineWithoutLineFeed", kTypicalNoDate + "PAYMNET=5"},
        // Bad only once the file ends: the month name is cut short.
        BadFileCase{"MonthCutShortByTheEndOfTheFile", kTypicalNoDate + "STARTMONTH=Ju"},
        BadFileCase{"StartYearThatIsNoYear", kTypicalNoDate + "STARTMONTH=Nov\nSTARTYEAR=2024.5\n"},
        BadFileCase{"ByteOrderMarkOnALaterLine", kTypicalNoDate + "\xEF\xBB\xBFSTARTMONTH=Nov\n"}),
    [](const testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

TEST(InputEndToEnd, BadLineNamesTheFileAsGiven) {
    e2e::ScratchDir dir;
    // The folder must exist for the file to be put in it, and also for the path below to work,
    // since Linux looks up "sub" before it follows the ".." after it.
    std::filesystem::create_directory(dir.path() / "sub");
    dir.Write("sub/loan.txt", "loan=5\n");
    // The path leads to sub/loan.txt by a detour. A program that shortened paths before printing
    // them would show another name, so the message has to quote the argument letter for letter.
    e2e::Result r = e2e::Run({"./sub/../sub/loan.txt"}, "", dir.path().string());
    EXPECT_EQ(r.out, BadSyntax("./sub/../sub/loan.txt"));
    EXPECT_EQ(r.status, 2);
}

// ---------------------------------------------------------------------
// The start year

// 1000 at 12 % over 13 months from November, its rows worked out apart
// from the program to 60 digits; YYYY and ZZZZ stand for the start year and
// the year after it.
const std::string kRowsFromDecember =
    R"(December   YYYY        10.00        72.41        927.59           10.00
January    ZZZZ         9.28        73.14        854.45           19.28
February   ZZZZ         8.54        73.87        780.58           27.82
March      ZZZZ         7.81        74.61        705.97           35.63
April      ZZZZ         7.06        75.36        630.61           42.69
May        ZZZZ         6.31        76.11        554.50           48.99
June       ZZZZ         5.55        76.87        477.63           54.54
July       ZZZZ         4.78        77.64        399.99           59.31
August     ZZZZ         4.00        78.41        321.58           63.31
September  ZZZZ         3.22        79.20        242.38           66.53
October    ZZZZ         2.42        79.99        162.39           68.95
November   ZZZZ         1.62        80.79         81.60           70.58
December   ZZZZ         0.82        81.60          0.00           71.39
)";

struct YearCase {
    const char* name;
    // Kept as text so that a case can say things a number would lose, such as the sign of "-0".
    std::string start;  // the STARTYEAR value
    // Filled out with blanks on the left to four characters, because that is how the schedule
    // lines up short years: 0 becomes three blanks and a 0. A longer year is written in full and
    // pushes the rest of its row to the right.
    std::string year;   // the year as the schedule prints it, then the next
    // Written out instead of computed from the year, so that the test does not depend on the same
    // arithmetic it is checking.
    std::string next;
};

void PrintTo(const YearCase& c, std::ostream* os) { *os << c.name; }

class StartYear : public testing::TestWithParam<YearCase> {};

// A start in November puts the first of the 13 payments in December and the other 12 in the
// following year. One short loan thus shows both the start year and the step to the next. The
// payment is 1000 * 0.01 / (1 - 1.01^-13), which prints as 82.41.
TEST_P(StartYear, CountsOnInTheSchedule) {
    const YearCase& c = GetParam();
    e2e::ScratchDir dir;
    dir.Write("loan.txt",
              "MORTGAGE=1000\nINTEREST=12\nMONTHS=13\nSTARTMONTH=Nov\nSTARTYEAR=" + c.start + "\n");
    // The file holds three amounts and the full date, so no input is needed and no prompt may
    // appear.
    e2e::Result r = e2e::Run({"loan.txt", "-s"}, "", dir.path().string());
    // A copy, because the table is shared by all the cases and each one fills in its own years.
    std::string rows = kRowsFromDecember;
    // The search starts at the front again after each replacement and ends when no placeholder is
    // left. It comes to an end because the text put in never contains the placeholder itself. The
    // variable has no starting value, but the condition sets it before the body uses it.
    for (std::size_t at; (at = rows.find("YYYY")) != std::string::npos;)
        rows.replace(at, 4, c.year);
    // Same loop for the second placeholder, which stands in twelve of the thirteen rows. The
    // placeholders are four characters wide, like the year column, so a four-character year leaves
    // the columns where they are.
    for (std::size_t at; (at = rows.find("ZZZZ")) != std::string::npos;)
        rows.replace(at, 4, c.next);
    EXPECT_EQ(r.out, e2e::kBanner +
                         "\nMortgage Amount: $1000.00\nAnnual Interest: 12.00\n"
                         "Number of Months: 13.00\nMonthly Payment: $82.41 (computed)\n" +
                         kScheduleHeader + rows);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// The negative cases check that the count passes through zero: -1 is followed by 0, and -0 is
// printed without its sign. The large one starts at 2^53 - 1 and steps to 2^53, both of which a
// double holds exactly. The next whole number, 2^53 + 1, is the first that a double cannot hold,
// so the case sits right at the limit.
INSTANTIATE_TEST_SUITE_P(Years, StartYear,
                         testing::Values(YearCase{"Ordinary", "2024", "2024", "2025"},
                                         YearCase{"MinusZeroIsZero", "-0", "   0", "   1"},
                                         YearCase{"NegativeToZero", "-1", "  -1", "   0"},
                                         // Every digit shows, and the year still counts on.
                                         YearCase{"JustBelowTwoToThe53", "9007199254740991",
                                                  "9007199254740991", "9007199254740992"}),
                         [](const testing::TestParamInfo<YearCase>& info) {
                             return std::string(info.param.name);
                         });

// At the console, a number that is no year keeps the year the file gave.
TEST(InputEndToEnd, TypedYearThatIsNoYearKeepsTheFileYear) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", kTypicalNoDate + "STARTYEAR=1998\n");
    // The file has a year but no month, and the program then asks for both parts of the date. The
    // typed month is taken while 1999.5 is passed over, so the rows begin in July 1998. In a
    // parameter file such a year ends the run with status 2, but at the console it does not.
    e2e::Result r = e2e::Run({"loan.txt", "-s"}, "jun\n1999.5\n", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + "Start Month : Start Year: \n" + kResults + kTypicalSchedule);
    EXPECT_EQ(r.status, 0);
}

// ---------------------------------------------------------------------
// The text stream

// Some editors save a file with a UTF-8 byte-order mark in front.
TEST(InputEndToEnd, FileSavedWithAByteOrderMark) {
    e2e::ScratchDir dir;
    // The mark stands directly before the semicolon, so it has to be dropped before the line is
    // judged, or the line would not count as a comment. Take care when changing this literal: a \x
    // escape swallows every hex digit that follows, so a letter from A to F right after \xBF would
    // become part of it.
    dir.Write("bom.txt",
              "\xEF\xBB\xBF; loan for the house\r\nMORTGAGE = $100000\r\n"
              "INTEREST=7.5\r\nMONTHS=360\r\nSTARTMONTH=June\r\nSTARTYEAR=1998\r\n");
    e2e::Result r = e2e::Run({"bom.txt", "-s"}, "", dir.path().string());
    // The same output as for the plain file with a date, which shows that neither the mark nor the
    // carriage returns left a trace in the values.
    EXPECT_EQ(r.out, e2e::kBanner + "\n" + kResults + kTypicalSchedule);
    EXPECT_EQ(r.status, 0);
}

TEST(InputEndToEnd, CrLfFileWithCtrlZAtTheEnd) {
    e2e::ScratchDir dir;
    // Besides the line ends, this file has an empty line in the middle that consists of a carriage
    // return and a line feed, and it must still count as empty. The Ctrl-Z follows the last line
    // feed. Were it not taken as the end of the file, it would form a line of its own, and a bad
    // one.
    dir.Write("dos.txt",
              "; loan for the house\r\nMORTGAGE = $100000\r\nINTEREST=7.5\r\n\r\nMONTHS=360\r\n"
              "\x1a");
    e2e::Result r = e2e::Run({"dos.txt"}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + "\n" + kResults);
    EXPECT_EQ(r.status, 0);
}

TEST(InputEndToEnd, CrLfAnswersAndLastLineWithoutLineFeed) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", "MORTGAGE=100000\nMONTHS=360");
    // Two things are checked at once: the last line of the file counts although no line feed ends
    // it, and the carriage return after 7.5 does not spoil the answer. If MONTHS were lost, a
    // prompt for it would appear after the one for the interest.
    e2e::Result r = e2e::Run({"loan.txt"}, "7.5\r\n", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + "Annual Interest: \n" + kResults);
    EXPECT_EQ(r.status, 0);
}

// Standard input is a text stream too: a Ctrl-Z that is its last byte
// ends it, so the prompts after it meet the end of input.  Anywhere else a
// Ctrl-Z is a character like any other.
TEST(InputEndToEnd, CtrlZLastInStandardInputEndsIt) {
    e2e::ScratchDir dir;
    // Two answers are read, then the stream is over. The months and the payment both stay empty,
    // which makes two open amounts and therefore status 3.
    e2e::Result r = e2e::Run({}, "100000\n7.5\n\x1a", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + kAllPrompts +
                         "\nERROR! - Can't compute with more than one parameter missing.\n");
    EXPECT_EQ(r.status, 3);

    // Now the Ctrl-Z comes right behind the digits, with no line feed before it. It ends the input
    // but must not take the answer with it: 360 still counts as the third amount, so the payment
    // is not asked and the run succeeds.
    r = e2e::Run({}, "100000\n7.5\n360\x1a", dir.path().string());
    EXPECT_EQ(r.out,
              e2e::kBanner + "Mortgage Amount: $Annual Interest: Number of Months: \n" + kResults);
    EXPECT_EQ(r.status, 0);
}

TEST(InputEndToEnd, CtrlZBeforeALineFeedIsAnAnswer) {
    // The answer holds no number, so it is an amount of 0: a zero rate
    // cannot repay 100000 in 360 months of 0, and no rate exists.
    e2e::ScratchDir dir;
    // The empty second answer makes the interest the value to solve for. The Ctrl-Z is followed by
    // a line feed, so it is not the last byte and does not end the input.
    e2e::Result r = e2e::Run({}, "100000\n\n360\n\x1a\n", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + kAllPrompts + "\nERROR! - Could not solve problem.\n");
    // The status shows how the last answer was taken. Had it counted as empty, two amounts would
    // be open and the run would end with 3; status 4 means that it was accepted as an amount and
    // the computation was tried.
    EXPECT_EQ(r.status, 4);
}

}  // namespace
