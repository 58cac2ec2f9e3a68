#!/usr/bin/env python3
"""Writes the help documents (one HTML file per shipped language) into assets/files/help/<tag>/.

Each document has one section per window, with an anchor the programs open it at."""
import html
import os
import sys

TOPICS = ["main", "keys", "memo", "log", "wizard", "viewer", "repair", "split", "restore", "format",
          "scheduler", "password", "admin", "colour", "about", "desktop"]

TEXT = {
"en": {
 "title": "VORTIPAK help",
 "main": ("The main window", "Started without an argument, VORTIPAK shows its main window: the source and destination of the last backup, the destination box (type a folder and press Enter to create it), the free-space label (click it to open the destination), the information list and the memo. Right-click anywhere for the pop-up menu; the main menu is shown when \"Main menu\" is ticked (from the next start). A command the administrator locked answers with a tooltip; a command whose program or window is not installed is greyed, its reason in its tooltip."),
 "keys": ("Keys", "F1 help · F4 archive viewer · F5 format A: · F6 format the second removable drive · F7 split · F8 restore · F9 narrow or wide window · F12 open the destination · Alt+F9 open the run log file · Alt+F10 empty the staging folder · Alt+F11 edit the settings file as text · Alt+Space show or hide the memo · Ctrl+R new query · Ctrl+M edit queries · Ctrl+L view the run log · Ctrl+D date the memo · Ctrl+P permanent password · Ctrl+S progress or information list · Ctrl+J disk rotation · Ctrl+A administration (in a text field Ctrl+A selects all) · Esc quit. Some desktops take Alt+Space, Alt+F9, Alt+F10 and Alt+F11 for themselves: every command also has a menu item. While a backup runs only quitting, the view commands and the memo work."),
 "memo": ("The memo", "The memo keeps your notes from one run to the next (postit.txt beside the program). Its pop-up menu inserts the date, makes it read-only, shows a scroll bar, wraps words and chooses its colours. It is saved whenever VORTIPAK ends, whatever ends it."),
 "log": ("The run log", "Every run writes its lines to VPKLogrun.txt beside the program when \"Keep a run log\" is ticked. \"View the run log\" writes it first, then opens it in your text editor; \"Open the run log file\" opens the file as it is; \"Clear the run log\" asks first and keeps the previous file as VPKLogrun.txt.1."),
 "wizard": ("Queries and the wizard", "The query wizard (wzdvpk) creates and edits the numbered queries and query files. VORTIPAK waits while the wizard is open and takes no command meanwhile; the run log notes each start. A query file opened from the file manager opens in the wizard; it is never run by a double-click."),
 "viewer": ("The archive viewer", "The archive viewer lists, tests and extracts the files of an archive. When its window is not part of this installation, its command stays greyed."),
 "repair": ("Repairing an archive", "The repair window rebuilds what can be read of a damaged archive into a new file; the damaged one is never changed."),
 "split": ("Splitting a file", "The split window cuts a large file into pieces for several disks; SETUP beside the first piece puts them together again."),
 "restore": ("Restoring a split file", "The restore window joins the pieces of a split file; the previous copy stays until the joined file is complete."),
 "format": ("Formatting a disk", "F5 and F6 work only for drives that drives.ini marks removable. A drive that is a folder is emptied (its label stays) after you confirm; a real device is handed to the desktop's disk tool. Only the drive you asked for is touched."),
 "scheduler": ("Automatic backups", "\"Automatic backups\" and \"Scheduler at log-on\" start the scheduler (vpk_run) at each log-on while either is ticked, and stop it when both are unticked. The confirmation shows only when both the log-on entry and the start succeeded. Without vpk_run beside VORTIPAK both stay greyed."),
 "password": ("Permanent archive password", "Queries that encrypt their archive use this password without asking. Type it twice; leave both empty to remove it. It is stored enciphered, but anyone who can read vortipak.ini can recover it: while it is set, the file is readable by you only."),
 "admin": ("Administration", "The administrator's switches lock commands of the main window; the administrator password unlocks them until VORTIPAK closes, and a wrong password says so. This is a convenience lock, not a security boundary: anyone who can write vortipak.ini can change it. \"Administration\" starts vpk_admin and closes VORTIPAK after saving."),
 "colour": ("Memo colours", "Left-click a colour for the memo's background, right-click one for its text. \"Default\" brings back the button colour and blue."),
 "about": ("About", "The about box shows the version of this build and the translators' line, a link to the product's site."),
 "desktop": ("Launchers on the desktop", "At every start VORTIPAK rebuilds the launchers of your queries in the \"Sauvegardes\" menu and, when asked, in a desktop folder. Only launchers VORTIPAK wrote are ever removed. The Files file manager shows launchers in folders as text; Dolphin and Nemo start them."),
},
"fr": {
 "title": "Aide de VORTIPAK",
 "main": ("La fenêtre principale", "Lancé sans argument, VORTIPAK affiche sa fenêtre principale : la source et la destination de la dernière sauvegarde, la zone de destination (tapez un dossier puis Entrée pour le créer), l'espace libre (un clic ouvre la destination), la liste d'informations et le pense-bête. Un clic droit ouvre le menu contextuel ; le menu principal s'affiche quand « Menu principal » est coché (au démarrage suivant). Une commande verrouillée par l'administrateur répond par une bulle d'aide ; une commande dont le programme ou la fenêtre n'est pas installé est grisée, la raison dans sa bulle."),
 "keys": ("Touches", "F1 aide · F4 visionneuse d'archives · F5 formater A: · F6 formater le second lecteur amovible · F7 découper · F8 restaurer · F9 fenêtre étroite ou large · F12 ouvrir la destination · Alt+F9 ouvrir le fichier journal · Alt+F10 vider le dossier de transit · Alt+F11 modifier le fichier de réglages · Alt+Espace afficher ou masquer le pense-bête · Ctrl+R nouvelle requête · Ctrl+M modifier les requêtes · Ctrl+L voir le journal · Ctrl+D dater le pense-bête · Ctrl+P mot de passe permanent · Ctrl+S progression ou liste d'informations · Ctrl+J rotation des disques · Ctrl+A administration (dans un champ de texte, Ctrl+A sélectionne tout) · Échap quitter. Certains bureaux prennent Alt+Espace, Alt+F9, Alt+F10 et Alt+F11 : chaque commande a aussi son menu. Pendant une sauvegarde, seuls quitter, l'affichage et le pense-bête répondent."),
 "memo": ("Le pense-bête", "Le pense-bête garde vos notes d'une fois sur l'autre (postit.txt à côté du programme). Son menu insère la date, le met en lecture seule, affiche une barre de défilement, coupe les lignes et choisit ses couleurs. Il est enregistré quelle que soit la façon dont VORTIPAK se termine."),
 "log": ("Le journal", "Chaque sauvegarde écrit ses lignes dans VPKLogrun.txt quand « Tenir un journal » est coché. « Voir le journal » l'écrit d'abord puis l'ouvre dans votre éditeur de texte ; « Ouvrir le fichier journal » ouvre le fichier tel quel ; « Effacer le journal » demande d'abord et garde l'ancien fichier sous le nom VPKLogrun.txt.1."),
 "wizard": ("Requêtes et assistant", "L'assistant (wzdvpk) crée et modifie les requêtes numérotées et les fichiers de requête. VORTIPAK attend pendant que l'assistant est ouvert et ne prend aucune commande ; le journal note chaque lancement. Un fichier de requête ouvert depuis le gestionnaire de fichiers s'ouvre dans l'assistant ; un double-clic ne lance jamais de sauvegarde."),
 "viewer": ("La visionneuse d'archives", "La visionneuse liste, teste et extrait les fichiers d'une archive. Quand sa fenêtre ne fait pas partie de l'installation, sa commande reste grisée."),
 "repair": ("Réparer une archive", "La fenêtre de réparation reconstruit dans un nouveau fichier ce qui peut être lu d'une archive abîmée ; l'archive abîmée n'est jamais modifiée."),
 "split": ("Découper un fichier", "La fenêtre de découpage coupe un gros fichier en morceaux pour plusieurs disques ; SETUP, à côté du premier morceau, les rassemble."),
 "restore": ("Restaurer un fichier découpé", "La fenêtre de restauration rassemble les morceaux ; la copie précédente reste jusqu'à ce que le fichier rassemblé soit complet."),
 "format": ("Formater un disque", "F5 et F6 ne valent que pour les lecteurs que drives.ini déclare amovibles. Un lecteur qui est un dossier est vidé (son nom de volume reste) après confirmation ; un vrai périphérique est confié à l'outil de disques du bureau. Seul le lecteur demandé est touché."),
 "scheduler": ("Sauvegardes automatiques", "« Sauvegardes automatiques » et « Planificateur à l'ouverture de session » lancent le planificateur (vpk_run) à chaque ouverture de session tant que l'un des deux est coché, et l'arrêtent quand les deux sont décochés. La confirmation ne s'affiche que si l'entrée de démarrage et le lancement ont réussi. Sans vpk_run à côté de VORTIPAK, les deux restent grisés."),
 "password": ("Mot de passe permanent", "Les requêtes qui chiffrent leur archive utilisent ce mot de passe sans le demander. Tapez-le deux fois ; laissez les deux champs vides pour le retirer. Il est conservé chiffré, mais toute personne pouvant lire vortipak.ini peut le retrouver : tant qu'il existe, le fichier n'est lisible que par vous."),
 "admin": ("Administration", "Les interrupteurs de l'administrateur verrouillent des commandes ; le mot de passe administrateur les déverrouille jusqu'à la fermeture de VORTIPAK, et un mot de passe erroné est signalé. C'est un verrou de commodité, pas une barrière de sécurité : qui peut écrire vortipak.ini peut le changer. « Administration » lance vpk_admin puis ferme VORTIPAK après avoir tout enregistré."),
 "colour": ("Couleurs du pense-bête", "Clic gauche sur une couleur pour le fond, clic droit pour le texte. « Par défaut » remet la couleur des boutons et le bleu."),
 "about": ("À propos", "La boîte « À propos » montre la version de cette construction et la ligne des traducteurs, un lien vers le site du produit."),
 "desktop": ("Lanceurs du bureau", "À chaque démarrage, VORTIPAK reconstruit les lanceurs de vos requêtes dans le menu « Sauvegardes » et, si demandé, dans un dossier du bureau. Seuls les lanceurs écrits par VORTIPAK sont supprimés. Le gestionnaire Fichiers affiche les lanceurs des dossiers comme du texte ; Dolphin et Nemo les lancent."),
},
"de": {
 "title": "VORTIPAK-Hilfe",
 "main": ("Das Hauptfenster", "Ohne Argument gestartet zeigt VORTIPAK sein Hauptfenster: Quelle und Ziel der letzten Sicherung, das Zielfeld (Ordner eingeben, Eingabe legt ihn an), den freien Platz (ein Klick öffnet das Ziel), die Informationsliste und den Notizzettel. Ein Rechtsklick öffnet das Kontextmenü. Ein vom Administrator gesperrter Befehl antwortet mit einem Tooltip; ein Befehl, dessen Programm oder Fenster nicht installiert ist, ist grau, der Grund steht im Tooltip."),
 "keys": ("Tasten", "F1 Hilfe · F4 Archivbetrachter · F5 A: formatieren · F6 zweites Wechsellaufwerk formatieren · F7 teilen · F8 wiederherstellen · F9 schmales oder breites Fenster · F12 Ziel öffnen · Alt+F9 Protokolldatei öffnen · Alt+F10 Zwischenordner leeren · Alt+F11 Einstellungsdatei bearbeiten · Alt+Leertaste Notizzettel ein/aus · Strg+R neuer Auftrag · Strg+M Aufträge bearbeiten · Strg+L Protokoll ansehen · Strg+D Datum in den Notizzettel · Strg+P dauerhaftes Kennwort · Strg+S Fortschritt oder Liste · Strg+J Diskettenwechsel · Strg+A Verwaltung (in einem Textfeld: alles markieren) · Esc beenden. Während einer Sicherung wirken nur Beenden, Ansicht und Notizzettel."),
 "memo": ("Der Notizzettel", "Der Notizzettel behält Ihre Notizen (postit.txt neben dem Programm) und wird bei jedem Programmende gespeichert."),
 "log": ("Das Protokoll", "„Protokoll ansehen“ schreibt es zuerst und öffnet es im Texteditor; „Protokoll leeren“ fragt vorher und behält die alte Datei als VPKLogrun.txt.1."),
 "wizard": ("Aufträge und Assistent", "Der Assistent (wzdvpk) legt Aufträge an und bearbeitet sie. VORTIPAK wartet, solange er offen ist."),
 "viewer": ("Archivbetrachter", "Listet, prüft und entpackt Archive. Ist das Fenster nicht installiert, bleibt der Befehl grau."),
 "repair": ("Archiv reparieren", "Baut das Lesbare eines beschädigten Archivs in eine neue Datei; das beschädigte bleibt unverändert."),
 "split": ("Datei teilen", "Teilt eine große Datei in Stücke für mehrere Disketten."),
 "restore": ("Geteilte Datei wiederherstellen", "Fügt die Stücke zusammen; die alte Kopie bleibt, bis die neue vollständig ist."),
 "format": ("Diskette formatieren", "F5 und F6 gelten nur für Laufwerke, die drives.ini als Wechsellaufwerk führt. Nur das gewünschte Laufwerk wird berührt, nach Rückfrage; der Name bleibt."),
 "scheduler": ("Automatische Sicherungen", "Der Planer (vpk_run) startet bei jeder Anmeldung, solange „Automatische Sicherungen“ oder „Planer bei der Anmeldung“ angehakt ist. Bestätigt wird nur, was gelang."),
 "password": ("Dauerhaftes Kennwort", "Es wird verschlüsselt gespeichert, doch wer vortipak.ini lesen kann, kann es wiederherstellen; solange es gesetzt ist, kann nur Ihr Benutzer die Datei lesen."),
 "admin": ("Verwaltung", "Die Schalter des Administrators sperren Befehle; sein Kennwort hebt die Sperre bis zum Programmende auf, ein falsches wird gemeldet. Eine Bequemlichkeitssperre, keine Sicherheitsgrenze."),
 "colour": ("Farben des Notizzettels", "Linksklick wählt den Hintergrund, Rechtsklick die Schrift; „Standard“ stellt Schaltflächenfarbe und Blau wieder her."),
 "about": ("Info", "Zeigt die Version dieses Builds und einen Link zur Website."),
 "desktop": ("Starter auf dem Desktop", "Bei jedem Start werden die Starter der Aufträge im Menü „Sauvegardes“ neu erstellt; nur eigene Starter werden je entfernt."),
},
"es": {
 "title": "Ayuda de VORTIPAK",
 "main": ("La ventana principal", "Sin argumento, VORTIPAK muestra su ventana principal: origen y destino de la última copia, el cuadro de destino (escriba una carpeta y pulse Intro para crearla), el espacio libre (un clic abre el destino), la lista de información y la nota. Un clic derecho abre el menú contextual. Un comando bloqueado por el administrador responde con una ayuda emergente; uno cuyo programa o ventana no está instalado aparece en gris, con el motivo."),
 "keys": ("Teclas", "F1 ayuda · F4 visor de archivos · F5 formatear A: · F6 formatear la segunda unidad extraíble · F7 dividir · F8 restaurar · F9 ventana estrecha o ancha · F12 abrir el destino · Alt+F9 abrir el fichero del registro · Alt+F10 vaciar la carpeta intermedia · Alt+F11 editar el fichero de ajustes · Alt+Espacio mostrar u ocultar la nota · Ctrl+R nueva tarea · Ctrl+M editar tareas · Ctrl+L ver el registro · Ctrl+D fechar la nota · Ctrl+P contraseña permanente · Ctrl+S progreso o lista · Ctrl+J rotación de discos · Ctrl+A administración (en un campo de texto, seleccionar todo) · Esc salir."),
 "memo": ("La nota", "La nota guarda sus apuntes (postit.txt junto al programa) y se guarda cada vez que VORTIPAK termina."),
 "log": ("El registro", "«Ver el registro» lo escribe primero y lo abre en su editor; «Vaciar el registro» pregunta antes y conserva el fichero anterior como VPKLogrun.txt.1."),
 "wizard": ("Tareas y asistente", "El asistente (wzdvpk) crea y modifica las tareas. VORTIPAK espera mientras está abierto."),
 "viewer": ("Visor de archivos", "Lista, prueba y extrae archivos. Si su ventana no está instalada, el comando queda en gris."),
 "repair": ("Reparar un archivo", "Reconstruye en un fichero nuevo lo legible de un archivo dañado; el dañado no se modifica."),
 "split": ("Dividir un fichero", "Corta un fichero grande en trozos para varios discos."),
 "restore": ("Restaurar un fichero dividido", "Une los trozos; la copia anterior queda hasta que el fichero unido está completo."),
 "format": ("Formatear un disco", "F5 y F6 solo valen para unidades que drives.ini marca como extraíbles; solo se toca la unidad pedida, tras confirmar, y su etiqueta se conserva."),
 "scheduler": ("Copias automáticas", "El planificador (vpk_run) arranca en cada inicio de sesión mientras una de las dos casillas esté marcada. Solo se confirma lo que funcionó."),
 "password": ("Contraseña permanente", "Se guarda cifrada, pero quien pueda leer vortipak.ini puede recuperarla; mientras exista, solo usted puede leer el fichero."),
 "admin": ("Administración", "Los interruptores del administrador bloquean comandos; su contraseña los desbloquea hasta cerrar VORTIPAK y una contraseña errónea se indica. Es un bloqueo de comodidad, no de seguridad."),
 "colour": ("Colores de la nota", "Clic izquierdo para el fondo, clic derecho para el texto; «Predeterminado» vuelve al color de botón y azul."),
 "about": ("Acerca de", "Muestra la versión de esta compilación y un enlace al sitio."),
 "desktop": ("Lanzadores del escritorio", "En cada inicio se rehacen los lanzadores de las tareas en el menú «Sauvegardes»; solo se borran los propios."),
},
"it": {
 "title": "Guida di VORTIPAK",
 "main": ("La finestra principale", "Avviato senza argomenti, VORTIPAK mostra la finestra principale: origine e destinazione dell'ultimo salvataggio, la casella della destinazione (scrivere una cartella e premere Invio per crearla), lo spazio libero (un clic apre la destinazione), l'elenco delle informazioni e il promemoria. Il clic destro apre il menu contestuale. Un comando bloccato dall'amministratore risponde con un suggerimento; uno il cui programma o finestra non è installato è grigio, con il motivo."),
 "keys": ("Tasti", "F1 guida · F4 visualizzatore di archivi · F5 formatta A: · F6 formatta la seconda unità rimovibile · F7 dividi · F8 ripristina · F9 finestra stretta o larga · F12 apri la destinazione · Alt+F9 apri il file del registro · Alt+F10 svuota la cartella di transito · Alt+F11 modifica il file delle impostazioni · Alt+Spazio mostra o nascondi il promemoria · Ctrl+R nuova attività · Ctrl+M modifica le attività · Ctrl+L vedi il registro · Ctrl+D data nel promemoria · Ctrl+P password permanente · Ctrl+S avanzamento o elenco · Ctrl+J rotazione dei dischi · Ctrl+A amministrazione (in un campo di testo, seleziona tutto) · Esc esci."),
 "memo": ("Il promemoria", "Il promemoria conserva le note (postit.txt accanto al programma) e viene salvato a ogni chiusura."),
 "log": ("Il registro", "«Vedi il registro» lo scrive prima e lo apre nell'editor; «Svuota il registro» chiede prima e conserva il file precedente come VPKLogrun.txt.1."),
 "wizard": ("Attività e assistente", "L'assistente (wzdvpk) crea e modifica le attività. VORTIPAK attende mentre è aperto."),
 "viewer": ("Visualizzatore di archivi", "Elenca, verifica ed estrae archivi. Se la finestra non è installata, il comando resta grigio."),
 "repair": ("Riparare un archivio", "Ricostruisce in un nuovo file ciò che si legge di un archivio danneggiato; quello danneggiato non cambia."),
 "split": ("Dividere un file", "Taglia un file grande in pezzi per più dischi."),
 "restore": ("Ripristinare un file diviso", "Riunisce i pezzi; la copia precedente resta finché il file riunito è completo."),
 "format": ("Formattare un disco", "F5 e F6 valgono solo per le unità che drives.ini indica come rimovibili; solo l'unità richiesta, dopo conferma, e l'etichetta resta."),
 "scheduler": ("Salvataggi automatici", "Il pianificatore (vpk_run) parte a ogni accesso finché una delle due caselle è spuntata. Si conferma solo ciò che è riuscito."),
 "password": ("Password permanente", "È conservata cifrata, ma chi può leggere vortipak.ini può recuperarla; finché esiste, solo lei può leggere il file."),
 "admin": ("Amministrazione", "Gli interruttori dell'amministratore bloccano comandi; la sua password li sblocca fino alla chiusura e una password errata viene segnalata. Un blocco di comodità, non di sicurezza."),
 "colour": ("Colori del promemoria", "Clic sinistro per lo sfondo, clic destro per il testo; «Predefinito» riporta il colore dei pulsanti e il blu."),
 "about": ("Informazioni", "Mostra la versione di questa build e un collegamento al sito."),
 "desktop": ("Avviatori del desktop", "A ogni avvio si rifanno gli avviatori delle attività nel menu «Sauvegardes»; si rimuovono solo i propri."),
},
}

def write(root):
    for tag, text in TEXT.items():
        folder = os.path.join(root, tag)
        os.makedirs(folder, exist_ok=True)
        parts = ['<!DOCTYPE html>', f'<html lang="{tag}">', '<head><meta charset="utf-8">',
                 f'<title>{html.escape(text["title"])}</title>',
                 '<style>body{font-family:sans-serif;max-width:46em;margin:2em auto;line-height:1.45}'
                 'h2{border-bottom:1px solid #ccc}nav a{margin-right:.8em}</style></head><body>',
                 f'<h1>{html.escape(text["title"])}</h1><nav>']
        parts += [f'<a href="#{t}">{html.escape(text[t][0])}</a>' for t in TOPICS]
        parts.append('</nav>')
        for t in TOPICS:
            title, body = text[t]
            parts.append(f'<h2 id="{t}">{html.escape(title)}</h2><p>{html.escape(body)}</p>')
        parts.append('</body></html>\n')
        with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as f:
            f.write("\n".join(parts))

if __name__ == "__main__":
    write(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "files", "help"))
