;;; emacs_test.el --- Tests of editors/emacs/velmark-mode.el  -*- lexical-binding: t; -*-

;;; Commentary:

;; Run by emacs_test.sh after velmark-mode.el:
;;   emacs --batch -Q -l velmark-mode.el -l ../support/eglot_support.el -l emacs_test.el \
;;     -f ert-run-tests-batch-and-exit
;; with VELMARK_TESTS (this folder), VELMARK_FILES (a scratch folder) and
;; VELMARK_LSP (the server) in the environment.  The file names that choose
;; the mode, map files read in their code page with DOS line ends and
;; written back byte for byte, the faces at the places of
;; highlight_positions.tsv, and eglot started by the mode with the settings.

;;; Code:

(require 'ert)
(require 'velmark-mode)


(defvar velmark-test-files (getenv "VELMARK_FILES"))
(defvar velmark-test-folder (getenv "VELMARK_TESTS"))

(defun velmark-test-path (name)
  "NAME in the scratch folder."
  (expand-file-name name velmark-test-files))

(defun velmark-test-write (name bytes)
  "Write the unibyte string BYTES as the file NAME of the scratch folder; return its path."
  (let ((path (velmark-test-path name))
        (coding-system-for-write 'no-conversion))
    (write-region bytes nil path nil 'silent)
    path))

(defun velmark-test-read (path)
  "The bytes of PATH."
  (with-temp-buffer
    (set-buffer-multibyte nil)
    (insert-file-contents-literally path)
    (buffer-string)))

(defmacro velmark-test-visiting (path &rest body)
  "Run BODY in a buffer visiting PATH, killed afterwards."
  (declare (indent 1))
  `(let ((buffer (find-file-noselect ,path)))
     (unwind-protect (with-current-buffer buffer ,@body)
       (with-current-buffer buffer (set-buffer-modified-p nil))
       (kill-buffer buffer))))

(ert-deftest velmark-mode-for-map-file-names ()
  (let ((velmark-eglot-ensure nil))
    (dolist (case '(("velmark.txt" . t) ("velmark-north.txt" . t) ("VELMARKD.TXT" . t)
                    ("notes.txt" . nil) ("oldvelmark.txt" . nil) ("velmark-maps/notes.txt" . nil)))
      (velmark-test-visiting (velmark-test-path (car case))
        (should (equal (list (car case) (eq major-mode 'velmark-mode))
                       (list (car case) (cdr case))))))))

(ert-deftest velmark-mode-round-trips-map-files ()
  (let ((velmark-eglot-ensure nil)
        (crlf-map "QQ1AB,JO31AB,2,438.125,25,(QQ2CD#),Br\x81\ cke\r\nQQ2CD,JO31CD,1, , ,(QQ1AB#),x\r\n"))
    (dolist (case `(("CR LF with byte 0x81" ,crlf-map nil cp437-dos
                     "QQ1AB,JO31AB,2,438.125,25,(QQ2CD#),Brücke\nQQ2CD,JO31CD,1, , ,(QQ1AB#),x\n")
                    ("a Ctrl-Z behind the last line" ,(concat crlf-map "\x1a") nil cp437-dos
                     "QQ1AB,JO31AB,2,438.125,25,(QQ2CD#),Brücke\nQQ2CD,JO31CD,1, , ,(QQ1AB#),x\n\^Z")
                    ("a last line without CR LF" "QQ1AB,JO31AB,1, , ,(),\x81" nil cp437-dos
                     "QQ1AB,JO31AB,1, , ,(),ü")
                    ("Latin-1 as the setting says" "QQ1AB,JO31AB,1, , ,(),Br\xfc\ cke\r\n" (:encoding "latin1")
                     iso-latin-1-dos "QQ1AB,JO31AB,1, , ,(),Brücke\n")))
      (pcase-let ((`(,what ,bytes ,settings ,coding ,text) case))
        (let ((velmark-settings settings)
              (path (velmark-test-write "velmark.txt" bytes)))
          (velmark-test-visiting path
            (should (equal (list what buffer-file-coding-system (buffer-string))
                           (list what coding text)))
            (set-buffer-modified-p t)
            (save-buffer))
          (should (equal (list what (velmark-test-read path)) (list what bytes))))))
    ;; What is typed into a new map file is written in its code page, with CR LF.
    (let ((path (velmark-test-path "velmark-new.txt")))
      (velmark-test-visiting path
        (insert "QQ1AB,JO31AB,1, , ,(),Brücke\n")
        (save-buffer))
      (should (equal (velmark-test-read path) "QQ1AB,JO31AB,1, , ,(),Br\x81\ cke\r\n")))))

(defconst velmark-test-faces
  '(("Callsign" . velmark-callsign) ("Locator" . velmark-locator) ("Type" . velmark-type)
    ("Frequency" . velmark-frequency) ("Radius" . velmark-radius) ("Links" . velmark-links)
    ("LinkMark" . velmark-link-mark) ("Comment" . velmark-comment) ("Delimiter" . velmark-delimiter)
    ("-" . nil))
  "The faces of the groups of highlight_positions.tsv.")

(ert-deftest velmark-mode-faces-at-positions ()
  (let ((velmark-eglot-ensure nil)
        (path (velmark-test-write "velmark-highlight.txt"
                                  (velmark-test-read (expand-file-name "velmark-highlight.txt" velmark-test-folder))))
        (rows 0))
    (velmark-test-visiting path
      (font-lock-ensure)
      (with-temp-buffer
        (insert-file-contents (expand-file-name "highlight_positions.tsv" velmark-test-folder))
        (dolist (row (split-string (buffer-string) "\n" t))
          (unless (string-prefix-p "#" row)
            (pcase-let ((`(,line ,column ,group ,text) (split-string row "\t")))
              (setq rows (1+ rows))
              (let ((face (cdr (assoc group velmark-test-faces)))
                    (where (format "%s:%s %S" line column text)))
                (with-current-buffer (get-file-buffer path)
                  (goto-char (point-min))
                  (forward-line (1- (string-to-number line)))
                  (forward-char (1- (string-to-number column)))
                  (should (equal (list where (buffer-substring (point) (+ (point) (length text))))
                                 (list where text)))
                  (dotimes (offset (length text))
                    (should (equal (list where offset (get-text-property (+ (point) offset) 'face))
                                   (list where offset face)))))
                ;; Shown in a colour of the theme's: inheriting a standard face.
                (when face (should (face-attribute face :inherit))))))))
      (should (> rows 0)))))

(defun velmark-test-diagnostics ()
  "The texts of the buffer's diagnostics, with their lines."
  (mapcar (lambda (diagnostic)
            (cons (line-number-at-pos (flymake-diagnostic-beg diagnostic))
                  (flymake-diagnostic-text diagnostic)))
          (flymake-diagnostics)))

(defun velmark-test-no-entry-p ()
  "Whether the diagnostic of the link to QQ2BB stands on line 1."
  (cl-some (lambda (diagnostic)
             (and (= (car diagnostic) 1) (string-suffix-p "QQ2BB: no entry" (cdr diagnostic))))
           (velmark-test-diagnostics)))

(ert-deftest velmark-mode-starts-eglot-with-the-settings ()
  ;; One line, so that the server reads the same line whatever line ends
  ;; the editor's text has.
  (let ((path (velmark-test-write "velmark.txt" "QQ1AA,JO31AA,1, , ,(QQ2BB),a"))
        (velmark-server-command (list (getenv "VELMARK_LSP")))
        (velmark-settings '(:headerLines 0)))
    ;; Without the option the mode starts nothing.
    (let ((velmark-eglot-ensure nil))
      (velmark-test-visiting path
        (run-hooks 'post-command-hook)
        (should-not (eglot-current-server))))
    (velmark-test-visiting path
      (run-hooks 'post-command-hook)
      (let ((server (eglot-current-server)))
        (should server)
        (unwind-protect
            (progn
              (should (equal (eglot-initialization-options server) '(:velmark (:headerLines 0))))
              (should (velmark-test-wait-for #'velmark-test-no-entry-p))
              ;; The new settings reach the server as it asks for the workspace
              ;; configuration: its one line is now the header block.
              (setq velmark-settings '(:headerLines 1))
              (eglot-signal-didChangeConfiguration server)
              (should (velmark-test-wait-for (lambda () (null (velmark-test-diagnostics)))))
              ;; The user's own eglot-workspace-configuration comes first.
              (setq-default eglot-workspace-configuration '(:velmark (:headerLines 0)))
              (unwind-protect
                  (progn
                    (eglot-signal-didChangeConfiguration server)
                    (should (velmark-test-wait-for #'velmark-test-no-entry-p)))
                (setq-default eglot-workspace-configuration nil)))
          (eglot-shutdown server))))))

;;; emacs_test.el ends here
