; The installer's languages: NSIS's own language files for its pages, and the
; program's own strings below. The installer starts in the Windows display
; language when it is one of these, else in English (the first). The words
; of the tray menu quoted here are those of the program's language files.

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "TradChinese"
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "Korean"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "Spanish"
!insertmacro MUI_LANGUAGE "PortugueseBR"

; The component that starts the program at sign-in.
LangString AutostartSection ${LANG_ENGLISH} "Start KDX_Lumo when I sign in"
LangString AutostartSection ${LANG_SIMPCHINESE} "登录时启动 KDX_Lumo"
LangString AutostartSection ${LANG_TRADCHINESE} "登入時啟動 KDX_Lumo"
LangString AutostartSection ${LANG_JAPANESE} "サインイン時に KDX_Lumo を起動する"
LangString AutostartSection ${LANG_KOREAN} "로그인할 때 KDX_Lumo 시작"
LangString AutostartSection ${LANG_GERMAN} "KDX_Lumo bei der Anmeldung starten"
LangString AutostartSection ${LANG_FRENCH} "Lancer KDX_Lumo à l'ouverture de session"
LangString AutostartSection ${LANG_SPANISH} "Iniciar KDX_Lumo al iniciar sesión"
LangString AutostartSection ${LANG_PORTUGUESEBR} "Iniciar o KDX_Lumo ao entrar no Windows"

; The finish page's box.
LangString StartNowText ${LANG_ENGLISH} "Start KDX_Lumo now"
LangString StartNowText ${LANG_SIMPCHINESE} "立即启动 KDX_Lumo"
LangString StartNowText ${LANG_TRADCHINESE} "立即啟動 KDX_Lumo"
LangString StartNowText ${LANG_JAPANESE} "KDX_Lumo を今すぐ起動する"
LangString StartNowText ${LANG_KOREAN} "지금 KDX_Lumo 시작"
LangString StartNowText ${LANG_GERMAN} "KDX_Lumo jetzt starten"
LangString StartNowText ${LANG_FRENCH} "Lancer KDX_Lumo maintenant"
LangString StartNowText ${LANG_SPANISH} "Iniciar KDX_Lumo ahora"
LangString StartNowText ${LANG_PORTUGUESEBR} "Iniciar o KDX_Lumo agora"

; Setup and the uninstaller while the program runs (Retry and Cancel).
LangString RunningText ${LANG_ENGLISH} "KDX_Lumo is running.$\r$\n$\r$\nEnd it (right-click its tray icon, then Exit Driver) and choose Retry, or choose Cancel to stop."
LangString RunningText ${LANG_SIMPCHINESE} "KDX_Lumo 正在运行。$\r$\n$\r$\n请先退出它（右键单击托盘图标，然后选择“退出驱动”），再选择“重试”；或选择“取消”以停止。"
LangString RunningText ${LANG_TRADCHINESE} "KDX_Lumo 正在執行。$\r$\n$\r$\n請先結束它（以滑鼠右鍵按一下通知區域圖示，再選擇「結束驅動程式」），然後選擇「重試」；或選擇「取消」以停止。"
LangString RunningText ${LANG_JAPANESE} "KDX_Lumo が実行中です。$\r$\n$\r$\n終了してから (通知領域のアイコンを右クリックし、[ドライバーを終了] を選択) [再試行] を選ぶか、[キャンセル] を選んで中止してください。"
LangString RunningText ${LANG_KOREAN} "KDX_Lumo가 실행 중입니다.$\r$\n$\r$\n종료한 다음(알림 영역 아이콘을 마우스 오른쪽 단추로 클릭하고 [드라이버 종료] 선택) [다시 시도]를 선택하거나, 중단하려면 [취소]를 선택하세요."
LangString RunningText ${LANG_GERMAN} "KDX_Lumo wird ausgeführt.$\r$\n$\r$\nBeenden Sie es (Rechtsklick auf sein Symbol im Infobereich, dann „Treiber beenden“) und wählen Sie „Wiederholen“, oder wählen Sie „Abbrechen“, um aufzuhören."
LangString RunningText ${LANG_FRENCH} "KDX_Lumo est en cours d'exécution.$\r$\n$\r$\nQuittez-le (clic droit sur son icône dans la zone de notification, puis « Quitter le pilote ») et choisissez Réessayer, ou choisissez Annuler pour arrêter."
LangString RunningText ${LANG_SPANISH} "KDX_Lumo se está ejecutando.$\r$\n$\r$\nCiérralo (clic derecho en su icono del área de notificación y después «Salir del controlador») y elige Reintentar, o elige Cancelar para no continuar."
LangString RunningText ${LANG_PORTUGUESEBR} "O KDX_Lumo está em execução.$\r$\n$\r$\nFeche-o (clique com o botão direito no ícone da área de notificação e depois em “Sair do driver”) e escolha Repetir, ou escolha Cancelar para parar."

; The uninstaller's question (No keeps them).
LangString KeepSettingsQuestion ${LANG_ENGLISH} "Also delete your KDX_Lumo settings and macros (config.ini and Macro.dat)?$\r$\n$\r$\nChoose No to keep them for a later install."
LangString KeepSettingsQuestion ${LANG_SIMPCHINESE} "同时删除 KDX_Lumo 的设置和宏（config.ini 和 Macro.dat）吗？$\r$\n$\r$\n选择“否”可保留它们，供以后安装时使用。"
LangString KeepSettingsQuestion ${LANG_TRADCHINESE} "同時刪除 KDX_Lumo 的設定和巨集（config.ini 和 Macro.dat）嗎？$\r$\n$\r$\n選擇「否」可保留它們，供日後安裝時使用。"
LangString KeepSettingsQuestion ${LANG_JAPANESE} "KDX_Lumo の設定とマクロ (config.ini と Macro.dat) も削除しますか?$\r$\n$\r$\n後でインストールするときのために残す場合は [いいえ] を選んでください。"
LangString KeepSettingsQuestion ${LANG_KOREAN} "KDX_Lumo 설정과 매크로(config.ini 및 Macro.dat)도 삭제할까요?$\r$\n$\r$\n나중에 다시 설치할 때 쓰려면 [아니요]를 선택하세요."
LangString KeepSettingsQuestion ${LANG_GERMAN} "Auch Ihre KDX_Lumo-Einstellungen und -Makros löschen (config.ini und Macro.dat)?$\r$\n$\r$\nWählen Sie „Nein“, um sie für eine spätere Installation zu behalten."
LangString KeepSettingsQuestion ${LANG_FRENCH} "Supprimer aussi vos paramètres et macros KDX_Lumo (config.ini et Macro.dat) ?$\r$\n$\r$\nChoisissez Non pour les garder pour une installation ultérieure."
LangString KeepSettingsQuestion ${LANG_SPANISH} "¿Eliminar también la configuración y las macros de KDX_Lumo (config.ini y Macro.dat)?$\r$\n$\r$\nElige No para conservarlas para una instalación posterior."
LangString KeepSettingsQuestion ${LANG_PORTUGUESEBR} "Excluir também as configurações e macros do KDX_Lumo (config.ini e Macro.dat)?$\r$\n$\r$\nEscolha Não para mantê-las para uma instalação futura."

; The names Explorer shows for the two file types (written once, in the
; installer's language).
LangString ShareFileType ${LANG_ENGLISH} "KDX_Lumo shared profile"
LangString ShareFileType ${LANG_SIMPCHINESE} "KDX_Lumo 共享配置文件"
LangString ShareFileType ${LANG_TRADCHINESE} "KDX_Lumo 共用設定檔"
LangString ShareFileType ${LANG_JAPANESE} "KDX_Lumo 共有プロファイル"
LangString ShareFileType ${LANG_KOREAN} "KDX_Lumo 공유 프로필"
LangString ShareFileType ${LANG_GERMAN} "Geteiltes KDX_Lumo-Profil"
LangString ShareFileType ${LANG_FRENCH} "Profil partagé KDX_Lumo"
LangString ShareFileType ${LANG_SPANISH} "Perfil compartido de KDX_Lumo"
LangString ShareFileType ${LANG_PORTUGUESEBR} "Perfil compartilhado do KDX_Lumo"

LangString BackupFileType ${LANG_ENGLISH} "KDX_Lumo backup"
LangString BackupFileType ${LANG_SIMPCHINESE} "KDX_Lumo 备份"
LangString BackupFileType ${LANG_TRADCHINESE} "KDX_Lumo 備份"
LangString BackupFileType ${LANG_JAPANESE} "KDX_Lumo バックアップ"
LangString BackupFileType ${LANG_KOREAN} "KDX_Lumo 백업"
LangString BackupFileType ${LANG_GERMAN} "KDX_Lumo-Sicherung"
LangString BackupFileType ${LANG_FRENCH} "Sauvegarde KDX_Lumo"
LangString BackupFileType ${LANG_SPANISH} "Copia de seguridad de KDX_Lumo"
LangString BackupFileType ${LANG_PORTUGUESEBR} "Backup do KDX_Lumo"
